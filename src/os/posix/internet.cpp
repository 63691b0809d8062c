#include "os/internet.hpp"

namespace qm {

// These systems have no internet library that the library could call.
struct internet_transfer::handles {};

split_url OS_internet_split(const char* /*url*/) { return {.failure = split_failure::no_library}; }

internet_transfer::internet_transfer(const internet_request& /*request*/) {}

internet_transfer::~internet_transfer() = default;

std::optional<size_t> internet_transfer::read(std::span<uint8_t> /*room*/) { return std::nullopt; }

}  // namespace qm
