#include "Media.h"

#include <algorithm>
#include <array>

namespace Vantorel {
namespace {

constexpr std::int64_t kSector = 2048;

// Capacities as sectors: the number a blank medium reports, which is what the standards and the
// recorders agree on. "dvd" and "dvd-dl" answer for the smaller of their two kinds, which a
// choice then fits either way.
const std::array<TMediumType, 10> kMedia = {{
    {L"cd74", {L"cd-74", L"cd650"}, "CD-R, 74 minutes", 333'000 * kSector},
    {L"cd80", {L"cd", L"cd-80", L"cd-r", L"cdr", L"cd700"}, "CD-R, 80 minutes", 360'000 * kSector},
    {L"dvd+r", {L"dvd", L"dvdplusr"}, "DVD+R", 2'295'104 * kSector},
    {L"dvd-r", {L"dvdr", L"dvd-minus-r"}, "DVD-R", 2'298'496 * kSector},
    {L"dvd-r-dl", {L"dvd-dl", L"dvd-r9", L"dvdr-dl"}, "DVD-R DL", 4'171'712 * kSector},
    {L"dvd+r-dl", {L"dvd+r9", L"dvdplusr-dl"}, "DVD+R DL", 4'173'824 * kSector},
    {L"bd25", {L"bd", L"bd-r", L"bdr", L"bd-25", L"bd-r25"}, "BD-R", 12'219'392 * kSector},
    {L"bd50", {L"bd-50", L"bd-dl", L"bd-r-dl", L"bd-r50"}, "BD-R DL", 24'438'784 * kSector},
    {L"bd100",
     {L"bd-100", L"bdxl", L"bd-xl", L"bd-r-tl"},
     "BD-R XL, three layers",
     48'878'592 * kSector},
    {L"bd128", {L"bd-128", L"bd-r-ql"}, "BD-R XL, four layers", 62'500'864 * kSector},
}};

bool SameIgnoringCase(std::wstring_view a, std::wstring_view b) {
    const auto lower = [](wchar_t c) {
        return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + (L'a' - L'A')) : c;
    };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [&](wchar_t x, wchar_t y) { return lower(x) == lower(y); });
}

}  // namespace

std::span<const TMediumType> MediumTypes() {
    return kMedia;
}

const TMediumType* FindMediumType(std::wstring_view name) {
    for (const TMediumType& medium : MediumTypes()) {
        if (SameIgnoringCase(name, medium.Name) ||
            std::any_of(medium.Aliases.begin(), medium.Aliases.end(), [&](std::wstring_view alias) {
                return !alias.empty() && SameIgnoringCase(name, alias);
            })) {
            return &medium;
        }
    }
    return nullptr;
}

}  // namespace Vantorel
