// The bytes a name takes where it is stored as bytes: counted without making them, they must be
// exactly the bytes a list file gets, on every platform and for every kind of name.
#include <gtest/gtest.h>

#include <string>

#include "Platform/Paths.h"

namespace {

using Kvetra::Platform::ListByteCount;
using Kvetra::Platform::PathToListBytes;

TEST(ListBytes, CountedAsTheyAreMade) {
    const std::wstring escapedByte(1, static_cast<wchar_t>(0xDC80));
    const std::wstring loneSurrogate(1, static_cast<wchar_t>(0xD800));
    for (const std::wstring& name : {
             std::wstring(), std::wstring(L"film.mkv"),
             std::wstring(L"Фильм ©"),           // two bytes a letter in UTF-8
             std::wstring(L"日本の写真"),        // three
             std::wstring(L"smile \U0001F600"),  // four: one code point, or a surrogate pair
             L"a" + escapedByte + L"b",          // a raw byte kept from a name that was not UTF-8
             L"x" + loneSurrogate,               // a code unit no UTF-8 can carry
         }) {
        EXPECT_EQ(ListByteCount(name), PathToListBytes(name).size());
    }
    EXPECT_EQ(ListByteCount(L"Фильм"), 10u);
}

}  // namespace
