// The library's capability ids, which are also its setting codes where a setting exists.
#include <algorithm>
#include <array>
#include <utility>

#include "scan/capabilities.hpp"

namespace qm {
namespace {

using namespace twain;

// Searched in this order, which callers that meet an id twice see.
constexpr std::array<std::pair<int32_t, uint16_t>, 64> cap_ids{{
    {1024, CAP_CUSTOMBASE},
    {1, CAP_XFERCOUNT},
    {69, ICAP_COMPRESSION},
    {0, ICAP_PIXELTYPE},
    {79, ICAP_UNITS},
    {65, ICAP_XFERMECH},
    {112, CAP_AUTHOR},
    {113, CAP_CAPTION},
    {114, CAP_FEEDERENABLED},
    {115, CAP_FEEDERLOADED},
    {116, CAP_TIMEDATE},
    {117, CAP_SUPPORTEDCAPS},
    {118, CAP_EXTENDEDCAPS},
    {119, CAP_AUTOFEED},
    {120, CAP_CLEARPAGE},
    {121, CAP_FEEDPAGE},
    {122, CAP_REWINDPAGE},
    {123, CAP_INDICATORS},
    {124, CAP_SUPPORTEDCAPSEXT},
    {125, CAP_PAPERDETECTABLE},
    {126, CAP_UICONTROLLABLE},
    {127, CAP_DEVICEONLINE},
    {128, CAP_AUTOSCAN},
    {129, ICAP_AUTOBRIGHT},
    {4, ICAP_BRIGHTNESS},
    {3, ICAP_CONTRAST},
    {130, ICAP_CUSTHALFTONE},
    {131, ICAP_EXPOSURETIME},
    {132, ICAP_FILTER},
    {133, ICAP_FLASHUSED},
    {134, ICAP_GAMMA},
    {135, ICAP_HALFTONES},
    {70, ICAP_HIGHLIGHT},
    {66, ICAP_IMAGEFILEFORMAT},
    {136, ICAP_LAMPSTATE},
    {137, ICAP_LIGHTSOURCE},
    {138, ICAP_ORIENTATION},
    {139, ICAP_PHYSICALWIDTH},
    {140, ICAP_PHYSICALHEIGHT},
    {71, ICAP_SHADOW},
    {141, ICAP_FRAMES},
    {142, ICAP_XNATIVERESOLUTION},
    {143, ICAP_YNATIVERESOLUTION},
    {5, ICAP_XRESOLUTION},
    {6, ICAP_YRESOLUTION},
    {144, ICAP_MAXFRAMES},
    {77, ICAP_TILES},
    {145, ICAP_BITORDER},
    {73, ICAP_CCITTKFACTOR},
    {146, ICAP_LIGHTPATH},
    {2, ICAP_PIXELFLAVOR},
    {147, ICAP_PLANARCHUNKY},
    {148, ICAP_ROTATION},
    {149, ICAP_SUPPORTEDSIZES},
    {150, ICAP_THRESHOLD},
    {75, ICAP_XSCALING},
    {76, ICAP_YSCALING},
    {72, ICAP_BITORDERCODES},
    {74, ICAP_PIXELFLAVORCODES},
    {78, ICAP_JPEGPIXELTYPE},
    {151, ICAP_TIMEFILL},
    {7, ICAP_BITDEPTH},
    {152, ICAP_BITDEPTHREDUCTION},
    {153, ICAP_UNDEFINEDIMAGESIZE},
}};

}  // namespace

// The table is walked row by row and compared by its first column: 69 gives ICAP_COMPRESSION,
// while 68, which no row has, fails and puts 68 into the record. 0 is an id like the others, that
// of ICAP_PIXELTYPE, so a caller must not take it for a missing one.
Result<uint16_t> TW_cap_id_to_twain(int32_t id) {
    const auto* found = std::ranges::find(cap_ids, id, &std::pair<int32_t, uint16_t>::first);
    // The end of the table has to be ruled out before found is read, as there is no row behind it.
    if (found == cap_ids.end()) return fail(QM_ERR_TW_CAP_ID, id);
    return found->second;
}

// The same walk, compared by the second column, so a row added to the table serves both directions
// at once. CAP_DUPLEXENABLED, which the negotiation sets directly, has no row and fails here. A
// result of 0 is a good answer, namely the one for ICAP_PIXELTYPE.
Result<int32_t> TW_cap_id_from_twain(uint16_t capability) {
    const auto* found = std::ranges::find(cap_ids, capability, &std::pair<int32_t, uint16_t>::second);
    if (found == cap_ids.end()) return fail(QM_ERR_TW_CAP_ID, capability);
    return found->first;
}

}  // namespace qm
