/*
 * Checks which strings IsXmlText accepts, with each row of the table run as a test of its own.
 */
#include <gtest/gtest.h>

#include "platform/XmlText.h"

namespace {

struct XmlTextCase {
    const wchar_t* name;
    platform::WString text;
    bool carried;
};

class XmlTextTest : public ::testing::TestWithParam<XmlTextCase> {};

TEST_P(XmlTextTest, TellsWhatXmlCanCarry)
{
    EXPECT_EQ(platform::IsXmlText(GetParam().text), GetParam().carried);
}

// D83D DE00 is one character, U+1F600, so the halves count only in this order and together. The
// NUL row gives its length, as a bare literal would end at the NUL.
const XmlTextCase kCases[] = {
    {L"empty", L"", true},
    {L"plain", L"1.2.3 \x00e9\x0436", true},
    {L"tab, CR and LF", L"a\tb\rc\nd", true},
    {L"a pair", L"\xD83D\xDE00", true},
    {L"U+0001", L"a\x0001", false},
    {L"NUL inside", platform::WString(L"a\0b", 3), false},
    {L"U+001F", L"\x001F", false},
    {L"U+FFFE", L"\xFFFE", false},
    {L"U+FFFF", L"x\xFFFF", false},
    {L"a lone high half at the end", L"a\xD83D", false},
    {L"a high half before a letter", L"\xD83Dx", false},
    {L"a lone low half", L"\xDE00", false},
    {L"two high halves", L"\xD83D\xD83D\xDE00", false},
};

INSTANTIATE_TEST_SUITE_P(Texts, XmlTextTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<XmlTextCase>& info) {
                             // Row names hold spaces and plus signs, which test names may not: "a
                             // pair" runs as case3.
                             return "case" + std::to_string(info.index);
                         });

}  // namespace
