// The system clipboard, in the Windows builds only. It is opened only for as long as one put or get takes, by default
// without an owner window.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace qm {

/// The system's ids of the standard formats.
enum clipboard_format : uint32_t { clipboard_bitmap = 2, clipboard_DIB = 8, clipboard_palette = 9 };

/// Registers a named format, or finds it; 0 when the system refuses.
uint32_t OS_clipboard_format_register(const char* name);

bool OS_clipboard_format_available(uint32_t format);
bool OS_clipboard_DIB_available();

/// A device-independent bitmap or a bitmap.
bool OS_clipboard_image_available();

/// Moveable, shareable global memory for the clipboard, locked while this lives. It is freed with it unless the
/// clipboard took it.
class clipboard_block {
public:
    /// Nothing when memory runs out.
    static std::optional<clipboard_block> allocate(size_t size);

    clipboard_block(clipboard_block&& other) noexcept;
    clipboard_block& operator=(clipboard_block&&) = delete;
    ~clipboard_block();

    std::span<uint8_t> data() const { return data_; }

private:
    friend class open_clipboard;

    clipboard_block(void* handle, std::span<uint8_t> data) : handle_(handle), data_(data) {}

    void* handle_;
    std::span<uint8_t> data_;
};

/// The data of one format, readable while the clipboard stays open and this lives.
class clipboard_data {
public:
    clipboard_data(clipboard_data&& other) noexcept;
    clipboard_data& operator=(clipboard_data&&) = delete;
    ~clipboard_data();

    /// The whole block as the system sized it, which may be more than its content.
    std::span<const uint8_t> bytes() const { return data_; }

private:
    friend class open_clipboard;

    clipboard_data(void* handle, std::span<const uint8_t> data) : handle_(handle), data_(data) {}

    void* handle_;
    std::span<const uint8_t> data_;
};

/// The clipboard, open for as long as this lives. Data got from it must end first.
class open_clipboard {
public:
    /// A window given owns what is put on the clipboard after emptying it.
    explicit open_clipboard(void* owner = nullptr);
    open_clipboard(const open_clipboard&) = delete;
    open_clipboard& operator=(const open_clipboard&) = delete;
    ~open_clipboard();

    bool is_open() const { return is_open_; }

    /// Takes the content from every application.
    bool empty() const;

    /// On success the clipboard owns the block, which must not be used any more.
    bool set(uint32_t format, clipboard_block& block) const;

    std::optional<clipboard_data> get(uint32_t format) const;

    /// The bitmap object, and its palette when the clipboard has one; null when there is no bitmap. The clipboard
    /// owns both.
    void* bitmap() const;
    void* palette() const;

private:
    bool is_open_;
};

struct bitmap_description {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bits = 0;  ///< planes times bits per plane
};

/// Nothing when the handle gives no description.
std::optional<bitmap_description> OS_bitmap_info_get(void* bitmap);

}  // namespace qm
