/*
 * Moves data to and from the Windows clipboard through owners that close, unlock or free what they
 * hold. To put data there, a caller allocates a block, fills it, opens and empties the clipboard
 * and passes the block to set(), after which the memory is the system's. To take data, get() locks
 * the clipboard's own memory and gives a view of it, to be used while the clipboard is still open.
 */
#include "os/clipboard.hpp"

#include <windows.h>

#include <utility>

namespace qm {

uint32_t OS_clipboard_format_register(const char* name) { return RegisterClipboardFormatA(name); }

bool OS_clipboard_format_available(uint32_t format) { return IsClipboardFormatAvailable(format) != 0; }

bool OS_clipboard_DIB_available() { return OS_clipboard_format_available(clipboard_DIB); }

bool OS_clipboard_image_available() {
    return OS_clipboard_DIB_available() || OS_clipboard_format_available(clipboard_bitmap);
}

std::optional<clipboard_block> clipboard_block::allocate(size_t size) {
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, size);
    if (!handle) return std::nullopt;
    auto* data = static_cast<uint8_t*>(GlobalLock(handle));
    if (!data) {
        GlobalFree(handle);
        return std::nullopt;
    }
    return clipboard_block(handle, {data, size});
}

// The null handle left in the other block keeps its destructor from freeing the same memory.
clipboard_block::clipboard_block(clipboard_block&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), data_(other.data_) {}

clipboard_block::~clipboard_block() {
    if (!handle_) return;
    GlobalUnlock(handle_);
    GlobalFree(handle_);
}

clipboard_data::clipboard_data(clipboard_data&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), data_(other.data_) {}

// The memory belongs to the clipboard, so it is unlocked but not freed.
clipboard_data::~clipboard_data() {
    if (handle_) GlobalUnlock(handle_);
}

open_clipboard::open_clipboard(void* owner) : is_open_(OpenClipboard(static_cast<HWND>(owner)) != 0) {}

open_clipboard::~open_clipboard() {
    if (is_open_) CloseClipboard();
}

bool open_clipboard::empty() const { return EmptyClipboard() != 0; }

bool open_clipboard::set(uint32_t format, clipboard_block& block) const {
    // The system wants the block unlocked, and owns it from here on.
    GlobalUnlock(block.handle_);
    // After a refusal the block is still the caller's. It is locked again because its destructor
    // unlocks it, and its address is read anew because unlocked memory may have moved.
    if (!SetClipboardData(format, block.handle_)) {
        block.data_ = {static_cast<uint8_t*>(GlobalLock(block.handle_)), block.data_.size()};
        return false;
    }
    block.handle_ = nullptr;
    block.data_ = {};
    return true;
}

std::optional<clipboard_data> open_clipboard::get(uint32_t format) const {
    HANDLE handle = GetClipboardData(format);
    if (!handle) return std::nullopt;
    const auto* data = static_cast<const uint8_t*>(GlobalLock(handle));
    if (!data) return std::nullopt;
    // GlobalSize may be more than the writer asked for, so the view can end in spare bytes.
    return clipboard_data(handle, {data, GlobalSize(handle)});
}

void* open_clipboard::bitmap() const { return GetClipboardData(clipboard_bitmap); }

void* open_clipboard::palette() const {
    return OS_clipboard_format_available(clipboard_palette) ? GetClipboardData(clipboard_palette) : nullptr;
}

std::optional<bitmap_description> OS_bitmap_info_get(void* bitmap) {
    BITMAP format{};
    if (!bitmap || !GetObjectA(bitmap, sizeof format, &format)) return std::nullopt;
    return bitmap_description{format.bmWidth, format.bmHeight, format.bmPlanes * format.bmBitsPixel};
}

}  // namespace qm
