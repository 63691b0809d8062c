#pragma once

#include "core/memory.hpp"
#include "formats/tiff/chain.hpp"

namespace qm::tiff {

/// The file context of a file that is held open: its chain, so that no page operation has to walk it again.
class TIF_page_cache {
public:
    explicit TIF_page_cache(mem_tag owner = mem_tag::none) noexcept : owner_(owner) {}

    static Result<TIF_page_cache*> create();
    void destroy() { mem_free_all(owner_); }

    /// Null unless the context is a page cache.
    static TIF_page_cache* from(void* context);

    /// The context, or for a call without one a cache of its own.
    static TIF_page_cache& from(void* context, TIF_page_cache& own) { return from(context) ? *from(context) : own; }

    /// The stream's chain, which is read unless it is known. Sets the stream's byte order.
    Result<page_chain*> chain_of(stream& data, if_cut cut = if_cut::warns);

    /// A chain without pages.
    page_chain* start_over() { return &(chain_ = page_chain()); }

    /// Makes the next chain_of() read the chain.
    void forget() { stream_size_.reset(); }

    /// Says that the chain has been kept up with a stream that is now this long.
    void grew_to(uint32_t size) { stream_size_ = size; }

private:
    static constexpr uint32_t cache_magic = 0x0C518CDA;

    uint32_t size_ = sizeof(TIF_page_cache);
    uint32_t magic_ = cache_magic;
    mem_tag owner_;
    page_chain chain_;

    // The file is not locked between operations. Another size shows that someone else has written to it.
    std::optional<uint32_t> stream_size_;
};

}  // namespace qm::tiff
