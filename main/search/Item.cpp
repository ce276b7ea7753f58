#include "Item.h"

#include <algorithm>

namespace Vantorel {

TItemName::TItemName(std::wstring_view prefix, std::wstring_view name) {
    if (prefix.empty() && name.empty()) {
        return;
    }
    Text = std::make_unique_for_overwrite<wchar_t[]>(prefix.size() + name.size() + 1);
    wchar_t* end = std::copy(prefix.begin(), prefix.end(), Text.get());
    end = std::copy(name.begin(), name.end(), end);
    *end = L'\0';
}

TItemName& TItemName::operator=(const TItemName& other) {
    if (this != &other) {
        *this = TItemName(other.View());
    }
    return *this;
}

}  // namespace Vantorel
