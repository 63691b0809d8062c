// The wipe styles. Each leaves the window showing the new image.
#pragma once

#include "display/wipes/stage.hpp"

namespace qm {

// The side at which the new image first appears.
enum class wipe_side { left, right, top, bottom };
// An axis that does not grow has its full size from the first step, so `down` starts as a line
// across the window.
enum class zoom_axes { both, across, down };

// sliding.cpp
void wipe_strips(const wipe_stage& stage, wipe_side from);
void wipe_slide(const wipe_stage& stage, wipe_side from);
void wipe_zoom(const wipe_stage& stage, zoom_axes growing);
void wipe_stretched_blinds(const wipe_stage& stage);
// Like the other blinds and the boxes, this works in cells, so a step below 14 acts as 14.
void wipe_sliding_blinds(const wipe_stage& stage);
void wipe_growing_boxes(const wipe_stage& stage);

// blocks.cpp
void wipe_diagonal(const wipe_stage& stage, wipe_side across, wipe_side down);
Status wipe_random_blocks(const wipe_stage& stage);
Status wipe_random_drip(const wipe_stage& stage);
Status wipe_random_curtain(const wipe_stage& stage);
void wipe_clock_sweep(const wipe_stage& stage);
void wipe_double_clock_sweep(const wipe_stage& stage);
Status wipe_random_clock_sweep(const wipe_stage& stage);

// pages.cpp
Status wipe_page_turn(const wipe_stage& stage);
void wipe_curl_from_left(const wipe_stage& stage);
void wipe_curl_from_right(const wipe_stage& stage);

// sprites.cpp
void wipe_bouncing_balls(const wipe_stage& stage);
// Fails before anything is drawn if the beetles cannot be allocated.
Status wipe_crawling_beetles(const wipe_stage& stage);

}  // namespace qm
