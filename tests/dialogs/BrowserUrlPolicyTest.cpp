// Which addresses the what's-new browser may open.
#include <gtest/gtest.h>

#include <string>

#include "dialogs/BrowserUrlPolicy.h"

namespace {

struct UrlCase {
    std::wstring url;
    bool navigable;
};

class BrowserUrlPolicy : public ::testing::TestWithParam<UrlCase> {};

TEST_P(BrowserUrlPolicy, OnlyWebPagesAndTheEmptyPage)
{
    EXPECT_EQ(GetParam().navigable, IsNavigableUrl(GetParam().url));
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, BrowserUrlPolicy,
    ::testing::Values(
        // The web, whatever the case of the scheme.
        UrlCase{L"http://example.com/whatsnew.html", true}, UrlCase{L"https://example.com/", true},
        UrlCase{L"HTTPS://EXAMPLE.COM/NEWS", true}, UrlCase{L"hTtP://localhost:8080/a b.html?x=1#y", true},
        UrlCase{L"about:blank", true}, UrlCase{L"ABOUT:Blank", true},
        // Local files, shares and plain paths.
        UrlCase{L"file:///C:/windows/win.ini", false}, UrlCase{L"FILE://host/share/page.html", false},
        UrlCase{L"\\\\host\\share\\page.html", false}, UrlCase{L"//host/share/page.html", false},
        UrlCase{L"C:\\Program Files\\page.html", false}, UrlCase{L"C:/page.html", false},
        UrlCase{L"page.html", false}, UrlCase{L"/page.html", false}, UrlCase{L"", false},
        // Script, resources and the other schemes of the platform.
        UrlCase{L"javascript:alert(1)", false}, UrlCase{L"JavaScript:alert(1)", false},
        UrlCase{L"vbscript:msgbox(1)", false}, UrlCase{L"res://ieframe.dll/navcancl.htm", false},
        UrlCase{L"mk:@MSITStore:C:\\help.chm::/page.htm", false}, UrlCase{L"ms-its:help.chm::/page.htm", false},
        UrlCase{L"data:text/html,<script>alert(1)</script>", false},
        UrlCase{L"view-source:https://example.com/", false}, UrlCase{L"ftp://example.com/", false},
        UrlCase{L"httpx://example.com/", false}, UrlCase{L"https", false},
        // about: is only the empty page (older engines render the rest of an
        // about: address as markup).
        UrlCase{L"about:<script>alert(1)</script>", false}, UrlCase{L"about:blank#x", false},
        UrlCase{L"about:home", false},
        // What a browser strips or reinterprets: leading blanks, control
        // characters anywhere, look-alike letters.
        UrlCase{L" https://example.com/", false}, UrlCase{L"\thttps://example.com/", false},
        UrlCase{L"ht\ttps://example.com/", false}, UrlCase{L"java\nscript:alert(1)", false},
        UrlCase{L"https://example.com/\r\n", false}, UrlCase{std::wstring(L"https\0://example.com/", 21), false},
        UrlCase{L"https://exa\x7Fmple.com/", false}, UrlCase{L"https://example.com/\x85", false},
        UrlCase{L"\xFF48ttps://example.com/", false}, UrlCase{L"https\xA0://example.com/", false}));

}  // namespace
