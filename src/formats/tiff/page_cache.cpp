/*
 * Hands out a file's page chain from memory and walks the stream again only when its size differs
 * from the remembered one.
 */
#include "formats/tiff/page_cache.hpp"

namespace qm::tiff {

Result<TIF_page_cache*> TIF_page_cache::create() {
    const mem_tag owner = mem_unique_tag_get();
    if (auto* cache = mem_new<TIF_page_cache>(owner, owner)) return cache;
    return fail(QM_ERR_NO_MEMORY, sizeof(TIF_page_cache));
}

TIF_page_cache* TIF_page_cache::from(void* context) {
    auto* cache = static_cast<TIF_page_cache*>(context);
    return cache && cache->size_ == sizeof(TIF_page_cache) && cache->magic_ == cache_magic ? cache : nullptr;
}

Result<page_chain*> TIF_page_cache::chain_of(stream& data, if_cut cut) {
    if (stream_size_ != data.size()) {
        // The size is dropped first, so a read that fails makes the next call read again.
        forget();
        chain_ = QM_TRY(page_chain::read(data, cut));
        stream_size_ = data.size();
    } else if (cut == if_cut::fails) {
        // The known chain may have been read by a caller that let a cut one pass.
        QM_TRY(chain_.require_whole());
    }
    data.set_order(chain_.header().order());
    return &chain_;
}

}  // namespace qm::tiff
