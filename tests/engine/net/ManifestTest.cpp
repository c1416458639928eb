// The manifest exports against the local update server: Update_GetXml's
// buffer, Update_GetXmlTag's sections and refusals, Update_GetHTML.
#include <ostream>
#include <thread>
#include <windows.h>
#include <psapi.h>

#include "tests/engine/net/NetFixture.h"
#include "tests/support/RequestLog.h"

using testenv::RequestLog;

namespace {

// The tag's value as text; "<missing>" when Update_GetXmlTag says false.
std::wstring Tag(const wchar_t* name)
{
    VARIANT value;
    VariantInit(&value);
    // A refused call leaves the variant as VariantInit made it, so the early return has nothing to
    // clear.
    if (!Update_GetXmlTag(testenv::TextVariant(name), &value))
        return L"<missing>";
    // A value of another type gets its own marker, so that a comparison fails on it instead of
    // taking it for a missing tag. The text is copied out before VariantClear frees the BSTR.
    std::wstring text = value.vt == VT_BSTR ? platform::FromBstr(value.bstrVal) : L"<not a text>";
    VariantClear(&value);
    return text;
}

// A manifest served at /d/NAME whose what_is_new_link is `link` (which may
// use the server's placeholders).
std::wstring ManifestWithLink(const std::wstring& name, const std::string& link)
{
    // The link goes in without XML escaping, so an ampersand in it must already be written as a
    // reference or the manifest will not parse.
    const std::string bytes = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Vantrel><product_name>Linked</product_name>"
                              "<what_is_new_link>" + link + "</what_is_new_link></Vantrel>";
    WriteServedFile(name, bytes);
    // Only the path is returned; callers put it through HttpUrl. A name used again is written
    // over, which GetHtmlFailures relies on for its rounds.
    return L"/d/" + name;
}

}  // namespace

class ManifestTest : public NetFixture {};

// One lookup: the language to set, the tag to ask for and the text that must come back. An empty
// language means that only the root is searched.
struct SectionCase {
    const char* name;
    const wchar_t* lang;
    const wchar_t* tag;
    const wchar_t* value;  // "<missing>" when the tag is not found
};

class ManifestSections : public NetFixture, public ::testing::WithParamInterface<SectionCase> {};

TEST_P(ManifestSections, UseTheLanguagesSectionThenTheRoot)
{
    const SectionCase& c = GetParam();
    // Update_GetXmlTag takes no language argument; it reads this setting, so the setting must be
    // in place before Tag runs.
    g_settings.Set(&SettingsFields::lang, WString(c.lang));
    UseManifest(HttpUrl(L"/f/net/manifest.xml"));
    EXPECT_EQ(c.value, Tag(c.tag));
    // This holds for the "<missing>" cases too: a tag found in neither place gives false but
    // reports no error.
    EXPECT_EQ(Codes{}, Errors());
}

// With "1031", current_version comes from the section as "2.0.1-de", while product_name, which the
// section lacks, falls back to the root's "Root Product". "1031abc" must give the root's "2.0.0";
// reading it as the number 1031 would wrongly give the German value. An element that is present
// but empty gives "", which differs from "<missing>".
INSTANTIATE_TEST_SUITE_P(
    Lookups, ManifestSections,
    ::testing::Values(SectionCase{"NoLanguageUsesTheRoot", L"", L"current_version", L"2.0.0"},
                      SectionCase{"SectionWins", L"1031", L"current_version", L"2.0.1-de"},
                      SectionCase{"TagMissingFromTheSection", L"1031", L"product_name", L"Root Product"},
                      SectionCase{"NoSuchSection", L"1033", L"current_version", L"2.0.0"},
                      SectionCase{"RussianSection", L"1049", L"install_params", L"/ru"},
                      SectionCase{"ZeroIsASectionName", L"0", L"current_version", L"from L0"},
                      SectionCase{"MinusOneIsASectionName", L"-1", L"current_version", L"from L-1"},
                      SectionCase{"TheTextNotTheNumberNamesTheSection", L"1031abc", L"current_version", L"2.0.0"},
                      SectionCase{"EmptyElement", L"", L"minimum_version", L""},
                      SectionCase{"FirstOfTwo", L"", L"twice", L"first"},
                      SectionCase{"OnlyDirectChildren", L"", L"inner", L"<missing>"},
                      SectionCase{"FromTheSectionEvenWhenTheRootLacksIt", L"1031", L"inner", L"not a direct child of the root"},
                      SectionCase{"Missing", L"1031", L"download_link", L"<missing>"},
                      // Operators of MSXML's selection language, which
                      // crashes on a pattern that ends in them.
                      SectionCase{"OperatorWordAnd", L"", L"and", L"both"},
                      SectionCase{"OperatorWordOrInTheSection", L"1031", L"or", L"section or"},
                      SectionCase{"OperatorWordOrUnderTheRoot", L"1049", L"or", L"root or"}),
    [](const ::testing::TestParamInfo<SectionCase>& info) { return info.param.name; });

TEST_F(ManifestTest, SkipsTheTextBeforeTheFirstTag)
{
    UseManifest(HttpUrl(L"/f/net/bom.xml"));
    EXPECT_EQ(L"With a byte-order mark", Tag(L"product_name"));
    // The manifest can be switched in the middle of a test because each tag lookup fetches anew;
    // nothing of bom.xml may be left in this answer.
    UseManifest(HttpUrl(L"/f/net/leading-text.xml"));
    EXPECT_EQ(L"After leading text", Tag(L"product_name"));
    EXPECT_EQ(Codes{}, Errors());
}

TEST_F(ManifestTest, AManifestThatDoesNotParseIsReportedAtEveryRead)
{
    const wchar_t* broken[] = {L"/f/net/broken.xml", L"/f/net/no-markup.xml", L"/f/net/utf16.xml", L"/gen/0"};
    for (const wchar_t* path : broken) {
        // Errors collect across calls, so each path starts from an empty list; otherwise the
        // second path would show four codes instead of two.
        ClearErrors();
        UseManifest(HttpUrl(path));
        EXPECT_EQ(L"<missing>", Tag(L"product_name")) << testenv::ToUtf8(path);
        EXPECT_EQ(L"<missing>", Tag(L"current_version")) << testenv::ToUtf8(path);
        // One code for each of the two Tag calls: the failure is not remembered, so the second
        // read reports it again. The extra parentheses keep the macro from splitting the braced
        // list at its comma.
        EXPECT_EQ((Codes{ERROR_BAD_CONFIGURATION, ERROR_BAD_CONFIGURATION}), Errors()) << testenv::ToUtf8(path);
    }
    // Another root parses: every tag is just missing.
    ClearErrors();
    UseManifest(HttpUrl(L"/f/net/other-root.xml"));
    EXPECT_EQ(L"<missing>", Tag(L"product_name"));
    EXPECT_EQ(Codes{}, Errors());
}

// A document type declaration and the element content that would make a parser use it.
struct DocumentTypeCase {
    const char* name;
    // The manifest's prolog; MARKER_FILE stands for the path of a local file
    // that holds a marker.
    std::string doctype;
    const char* productName;  // the element's content, which refers to the entities
};

// GoogleTest finds this overload by argument-dependent lookup when it prints the parameter.
// Without it the struct would be shown as raw bytes.
void PrintTo(const DocumentTypeCase& c, std::ostream* out)
{
    *out << c.name;
}

class ManifestDocumentTypes : public NetFixture, public ::testing::WithParamInterface<DocumentTypeCase> {};

// A manifest that declares a document type does not parse: nothing it names
// is read or fetched, and no entity is expanded.
TEST_P(ManifestDocumentTypes, AreRefusedAsNotParsing)
{
    const DocumentTypeCase& c = GetParam();
    const std::wstring markerFile = testenv::DataFile(L"manifest-marker.txt");
    // The file must really exist with known content; otherwise an external entity would resolve to
    // nothing and the search for the marker below would prove nothing.
    testenv::WriteBytes(markerFile, "MarkerFromALocalFile");
    std::string doctype = c.doctype;
    const size_t at = doctype.find("MARKER_FILE");
    // Just the two local-file cases hold the placeholder. For the others find gives npos, and
    // replace would throw on that position. 11 is the length of "MARKER_FILE".
    if (at != std::string::npos)
        doctype.replace(at, 11, testenv::ToUtf8(markerFile));
    // The case's name makes the file name unique, so the request count below sees this case's
    // fetches alone.
    const std::wstring name = L"mt-doctype-" + testenv::FromUtf8(c.name) + L".xml";
    WriteServedFile(name, "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + doctype + "<Vantrel><product_name>" +
                              c.productName + "</product_name><current_version>2.0</current_version></Vantrel>");
    UseManifest(HttpUrl(L"/d/" + name));
    // The log must exist before the first Tag call, since that is where the fetching starts;
    // UseManifest itself requests nothing.
    RequestLog log;
    PROCESS_MEMORY_COUNTERS before{};
    GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before);

    EXPECT_EQ(L"<missing>", Tag(L"product_name"));
    EXPECT_EQ(L"<missing>", Tag(L"current_version"));
    EXPECT_EQ((Codes{ERROR_BAD_CONFIGURATION, ERROR_BAD_CONFIGURATION}), Errors());
    PROCESS_MEMORY_COUNTERS after{};
    GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after);
    // PagefileUsage is the memory the process has committed. 32 MiB leaves room for ordinary
    // parsing, while the nested entities, fully expanded, would come to 3 x 10^10 characters.
    EXPECT_LT(after.PagefileUsage, before.PagefileUsage + 32 * 1024 * 1024) << "the entities were expanded";

    // Only the manifest itself was requested, once for each tag: nothing
    // that it names.
    EXPECT_EQ(2u, log.Matching(testenv::ToUtf8(name)).size());
    // The two remote cases carry marker=remote-dtd and marker=remote-pe in their links, so this
    // common beginning catches a fetch of either.
    EXPECT_EQ(0u, log.Matching("marker=remote").size());
    // The host's own copy of the body holds the declaration, never what it names.
    std::string buffer(65536, '\0');
    // This call fetches the manifest once more, so it has to come after the count of two. It must
    // succeed, because a buffer left full of zeros would pass the next check without showing
    // anything.
    ASSERT_GT(Update_GetXml(static_cast<int>(buffer.size()), &buffer[0]), 0);
    EXPECT_EQ(std::string::npos, buffer.find("MarkerFromALocalFile"));
    testenv::RemoveFile(markerFile);
}

// Ten levels of ten references each: 10^10 copies once expanded.
std::string NestedEntities()
{
    std::string declarations = "<!ENTITY e0 'lol'>";
    for (int level = 1; level <= 10; ++level) {
        std::string refs;
        for (int i = 0; i < 10; ++i)
            refs += "&e" + std::to_string(level - 1) + ";";
        // Level 1 declares e1 as ten times "&e0;", level 2 declares e2 as ten times "&e1;", so e2
        // already stands for 100 copies of "lol". The text itself grows by only about ten short
        // references a level.
        declarations += "<!ENTITY e" + std::to_string(level) + " '" + refs + "'>";
    }
    return "<!DOCTYPE Vantrel [" + declarations + "]>";
}

// The remote cases point back at the test server, so a fetch of them would show in the request
// log. Where the content is plain "Product", no entity is needed to read it; EmptyDeclaration thus
// shows that the declaration alone is enough for a refusal.
INSTANTIATE_TEST_SUITE_P(
    Declarations, ManifestDocumentTypes,
    ::testing::Values(DocumentTypeCase{"InternalEntity", "<!DOCTYPE Vantrel [<!ENTITY p 'From an entity'>]>", "&p;"},
                      DocumentTypeCase{"ExternalEntityNamingALocalFile",
                                       "<!DOCTYPE Vantrel [<!ENTITY x SYSTEM 'MARKER_FILE'>]>", "&x;"},
                      DocumentTypeCase{"ExternalEntityAsFileUrl",
                                       "<!DOCTYPE Vantrel [<!ENTITY x SYSTEM 'file:///MARKER_FILE'>]>", "&x;"},
                      DocumentTypeCase{"RemoteDtd",
                                       "<!DOCTYPE Vantrel SYSTEM "
                                       "'http://localhost:@HTTP_PORT@/f/net/manifest.xml?marker=remote-dtd'>",
                                       "Product"},
                      DocumentTypeCase{"RemoteParameterEntity",
                                       "<!DOCTYPE Vantrel [<!ENTITY % r SYSTEM "
                                       "'http://localhost:@HTTP_PORT@/f/net/manifest.xml?marker=remote-pe'>%r;]>",
                                       "Product"},
                      DocumentTypeCase{"NestedEntities", NestedEntities(), "&e10;"},
                      DocumentTypeCase{"EmptyDeclaration", "<!DOCTYPE Vantrel>", "Product"}),
    [](const ::testing::TestParamInfo<DocumentTypeCase>& info) { return info.param.name; });

TEST_F(ManifestTest, FetchFailuresAreReportedByTheFetchAlone)
{
    UseManifest(HttpUrl(L"/f/net/manifest.xml?status=500"));
    EXPECT_EQ(L"<missing>", Tag(L"product_name"));
    // The HTTP status itself is the code. No ERROR_BAD_CONFIGURATION may follow it: a body that
    // never arrived must not also be reported as one that does not parse.
    EXPECT_EQ(Codes{500}, Errors());
}

TEST_F(ManifestTest, ReadsTheManifestOnceForEachTag)
{
    RequestLog log;
    UseManifest(HttpUrl(L"/b/status=200/f/net/manifest.xml?marker=one-get"));
    EXPECT_EQ(L"Root Product", Tag(L"product_name"));
    EXPECT_EQ(1u, log.Matching("marker=one-get").size());
    EXPECT_EQ(L"2.0.0", Tag(L"current_version"));
    EXPECT_EQ(L"<missing>", Tag(L"download_link"));
    // Three lookups, three requests: no answer is kept between calls, and the tag that is missing
    // costs a fetch like the others.
    EXPECT_EQ(3u, log.Matching("marker=one-get").size());
}

TEST_F(ManifestTest, RefusesMalformedNamesWithoutAFetch)
{
    RequestLog log;
    UseManifest(HttpUrl(L"/b/status=200/f/net/manifest.xml?marker=refused"));
    // Besides the empty name and one that begins with a digit, these hold characters with a
    // meaning in a selection pattern, such as a path step, a filter, a wildcard, an attribute or a
    // union. Passed on as a pattern, "*" would match some element and "L1031/" would reach into a
    // section.
    const wchar_t* names[] = {L"",  L"a[",  L"1abc", L"L1031/", L"Vantrel/", L"(",   L"-",
                              L".", L"a b", L"*",    L"a/b",    L"@id",      L"a|b", L"x]"};
    for (const wchar_t* name : names) {
        VARIANT value;
        VariantInit(&value);
        // A preset number shows whether a refused call touches the caller's variant; it must
        // neither clear it nor write to it.
        value.vt = VT_I4;
        value.lVal = 77;
        EXPECT_FALSE(Update_GetXmlTag(testenv::TextVariant(name), &value)) << testenv::ToUtf8(name);
        EXPECT_EQ(VT_I4, value.vt);
        EXPECT_EQ(77, value.lVal);
    }
    // A language that cannot name a section is refused the same way.
    for (const wchar_t* lang : {L"10 31", L"1031/", L"[", L"1031]"}) {
        // The tag name is a good one that the root holds, so the language is the sole cause of the
        // refusal. Unlike "1031abc", which could name a section and falls back to the root, these
        // contain characters that no element name can have.
        g_settings.Set(&SettingsFields::lang, WString(lang));
        EXPECT_EQ(L"<missing>", Tag(L"product_name")) << testenv::ToUtf8(lang);
    }
    // Back to no language, so that the refusals below come from the arguments and not from this
    // setting.
    g_settings.Set(&SettingsFields::lang, WString());

    // Tag names of another type, and no place for the value.
    for (VARTYPE type : {VT_EMPTY, VT_I4, VT_UNKNOWN}) {
        // A fresh object for each type. It goes into the name only for VT_UNKNOWN; in the other
        // rounds its count simply stays at 1.
        testenv::CountingUnknown object;
        VARIANT name;
        VariantInit(&name);
        if (type == VT_UNKNOWN)
            name = object.Holder();
        else
            name.vt = type;
        VARIANT value;
        VariantInit(&value);
        EXPECT_FALSE(Update_GetXmlTag(name, &value)) << "type " << type;
        // Update_GetXmlTag takes the name by value and has to clear it even when it refuses it.
        // The test does not clear it, so a reference still held by the variant would leave the
        // count above 1.
        EXPECT_EQ(1, object.References()) << "type " << type << ": the tag name was not cleared";
    }
    EXPECT_FALSE(Update_GetXmlTag(testenv::TextVariant(L"product_name"), nullptr));

    EXPECT_TRUE(log.Matching("marker=refused").empty());
    EXPECT_EQ(Codes{}, Errors());
}

TEST_F(ManifestTest, WorksOnAThreadWithoutCom)
{
    UseManifest(HttpUrl(L"/f/net/manifest.xml"));
    std::wstring value;
    // The new thread never initialises COM, so the export has to manage without its caller's help.
    // The value is read after join, which makes the thread's write visible here.
    std::thread reader([&] { value = Tag(L"product_name"); });
    reader.join();
    EXPECT_EQ(L"Root Product", value);
}

// The expected outcome for a body of 100 bytes. With a buffer and a positive size, bodyBytes is
// the smaller of 100 and bufSize - 1, and zeroed equals bufSize; otherwise both are 0 and nothing
// is written.
struct BufferCase {
    const char* name;
    int bufSize;
    bool withBuffer;
    size_t bodyBytes;   // body bytes copied
    bool terminated;    // a zero byte follows them
    size_t zeroed;      // bytes set to zero in all (copied ones included)
};

class GetXmlBuffer : public NetFixture, public ::testing::WithParamInterface<BufferCase> {};

TEST_P(GetXmlBuffer, NeverWritesPastItsSizeAndCountsTheWholeBody)
{
    const BufferCase& c = GetParam();
    UseManifest(HttpUrl(L"/gen/100"));
    // Larger than the largest size tried, 200, and filled with "x", so that a write past the
    // stated size shows up in the comparison.
    std::string buffer(300, 'x');
    // The 100 body bytes plus the closing zero, whatever the size and even without a buffer.
    EXPECT_EQ(101, Update_GetXml(c.bufSize, c.withBuffer ? &buffer[0] : nullptr));
    std::string expected(300, 'x');
    // The zeros go in first and the body over them; the other order would wipe the body. For
    // OneShort this gives bytes 0 to 98 of the body, a zero at index 99 and "x" from index 100 on.
    // The body's first byte is itself zero, so the buffer cannot be compared as a C string.
    std::fill(expected.begin(), expected.begin() + c.zeroed, '\0');
    for (size_t k = 0; k < c.bodyBytes; ++k)
        expected[k] = static_cast<char>(k % 251);
    if (c.terminated) {
        EXPECT_EQ('\0', buffer[c.bodyBytes]);
    }
    EXPECT_EQ(expected, buffer);
    EXPECT_EQ(Codes{}, Errors());
}

// SizeQuery followed by ExactFit is the sequence a host can use: ask with no buffer, get 101, then
// pass a buffer of 101 bytes and receive the whole body with its zero.
INSTANTIATE_TEST_SUITE_P(Sizes, GetXmlBuffer,
                         ::testing::Values(BufferCase{"SizeQuery", 0, false, 0, false, 0},
                                           BufferCase{"NoBufferWhateverTheSize", 200, false, 0, false, 0},
                                           BufferCase{"Roomy", 200, true, 100, true, 200},
                                           BufferCase{"ExactFit", 101, true, 100, true, 101},
                                           BufferCase{"OneShort", 100, true, 99, true, 100},
                                           BufferCase{"TenBytes", 10, true, 9, true, 10},
                                           BufferCase{"OnlyTheZero", 1, true, 0, true, 1},
                                           BufferCase{"SizeZero", 0, true, 0, false, 0},
                                           BufferCase{"NegativeSize", -5, true, 0, false, 0}),
                         [](const ::testing::TestParamInfo<BufferCase>& info) { return info.param.name; });

TEST_F(ManifestTest, GetXmlReturnsTheManifestsBytes)
{
    UseManifest(HttpUrl(L"/f/net/manifest.xml"));
    const std::string file = testenv::ReadBytes(testenv::Env(L"VT_FIXTURES_DIR") + L"\\net\\manifest.xml");
    // One byte more than the file, for the closing zero that Update_GetXml adds and counts.
    std::string buffer(file.size() + 1, 'x');
    EXPECT_EQ(static_cast<int>(file.size() + 1), Update_GetXml(static_cast<int>(buffer.size()), &buffer[0]));
    EXPECT_EQ(file + '\0', buffer);
}

TEST_F(ManifestTest, GetHtmlDecodesThePageFromUtf8)
{
    UseManifest(HttpUrl(ManifestWithLink(L"mt-ru.xml", "http://localhost:@HTTP_PORT@/f/net/whatsnew-ru.html")));
    VARIANT html;
    VariantInit(&html);
    // Assertions that stop the test, because the lines below read bstrVal, which means nothing
    // unless the call succeeded with a BSTR.
    ASSERT_TRUE(Update_GetHTML(&html));
    ASSERT_EQ(VT_BSTR, html.vt);
    const std::wstring text = platform::FromBstr(html.bstrVal);
    VariantClear(&html);
    EXPECT_EQ(testenv::FromUtf8(testenv::ReadBytes(testenv::Env(L"VT_FIXTURES_DIR") + L"\\net\\whatsnew-ru.html")), text);
    // "Обновление" and the euro sign, whatever charset the page declares.
    EXPECT_NE(std::wstring::npos, text.find(L"\x041E\x0431\x043D\x043E\x0432\x043B\x0435\x043D\x0438\x0435 2.0"));
    EXPECT_NE(std::wstring::npos, text.find(L'\x20AC'));
    EXPECT_EQ(Codes{}, Errors());
    // The record of the page fetch's handles must be empty again once the call has returned.
    ExpectRecordEmpty(g_htmlHandles);
}

TEST_F(ManifestTest, GetHtmlTakesOtherCharsetsAsUtf8)
{
    UseManifest(HttpUrl(ManifestWithLink(L"mt-1251.xml", "http://localhost:@HTTP_PORT@/f/net/cp1251.html")));
    VARIANT html;
    VariantInit(&html);
    ASSERT_TRUE(Update_GetHTML(&html));
    const std::wstring text = platform::FromBstr(html.bstrVal);
    VariantClear(&html);
    const std::wstring head = L"<html><body>", tail = L"</body></html>";
    // Keeps the substr calls below in range and makes sure that something lies between head and
    // tail; an empty middle would pass the last check without testing anything.
    ASSERT_GT(text.size(), head.size() + tail.size());
    EXPECT_EQ(head, text.substr(0, head.size()));
    EXPECT_EQ(tail, text.substr(text.size() - tail.size()));
    const std::wstring middle = text.substr(head.size(), text.size() - head.size() - tail.size());
    // Bytes that are not valid UTF-8 decode to U+FFFD. Had the page been converted by another
    // charset, letters would stand here instead. How many replacement characters appear is left
    // open.
    EXPECT_EQ(std::wstring::npos, middle.find_first_not_of(L'\xFFFD')) << "the bytes were not taken as UTF-8";
}

TEST_F(ManifestTest, GetHtmlOfAnEmptyPage)
{
    UseManifest(HttpUrl(ManifestWithLink(L"mt-empty.xml", "http://localhost:@HTTP_PORT@/f/net/empty.html")));
    VARIANT html;
    VariantInit(&html);
    ASSERT_TRUE(Update_GetHTML(&html));
    ASSERT_EQ(VT_BSTR, html.vt);
    // SysStringLen gives 0 for a null BSTR as well, so either form of empty text passes. What
    // matters is that an empty page counts as a success and not as a failure.
    EXPECT_EQ(0u, SysStringLen(html.bstrVal));
    VariantClear(&html);
    EXPECT_EQ(Codes{}, Errors());
}

TEST_F(ManifestTest, GetHtmlFailures)
{
    // The length parameter sets the Content-Length the server states. "%2B10" is an escaped "+10":
    // ten bytes more than are sent, so the body ends early. Errors are either HTTP statuses, such
    // as 404, or Windows and WinINet codes.
    struct Case {
        const char* name;
        std::string link;
        Codes errors;
    } cases[] = {
        {"NoContentLength", "http://localhost:@HTTP_PORT@/f/net/whatsnew-ru.html?length=none",
         Codes{ERROR_HTTP_HEADER_NOT_FOUND}},
        {"CutShort", "http://localhost:@HTTP_PORT@/f/net/whatsnew-ru.html?length=%2B10",
         Codes{ERROR_INTERNET_CONNECTION_RESET}},
        {"TooLarge", "http://localhost:@HTTP_PORT@/f/net/whatsnew-ru.html?length=5000000", Codes{ERROR_FILE_TOO_LARGE}},
        {"NotFound", "http://localhost:@HTTP_PORT@/f/net/missing.html", Codes{404}},
        {"SelfSigned", "https://localhost:@HTTPS_SELF_PORT@/f/net/whatsnew-ru.html", Codes{ERROR_INTERNET_INVALID_CA}},
        {"OtherScheme", "file:///C:/windows/win.ini", Codes{ERROR_INTERNET_UNRECOGNIZED_SCHEME}},
    };
    for (const Case& c : cases) {
        ClearErrors();
        // Each round replaces the same served file, which works because Update_GetHTML reads the
        // manifest anew on every call.
        UseManifest(HttpUrl(ManifestWithLink(L"mt-fail.xml", c.link)));
        VARIANT html;
        VariantInit(&html);
        // The preset number must survive a failed call. As VT_I4 owns nothing, the variant needs
        // no VariantClear.
        html.vt = VT_I4;
        html.lVal = 77;
        EXPECT_FALSE(Update_GetHTML(&html)) << c.name;
        EXPECT_EQ(VT_I4, html.vt) << c.name;
        EXPECT_EQ(77, html.lVal) << c.name;
        EXPECT_EQ(c.errors, Errors()) << c.name;
        // Every way of failing, whether before the connection, at the headers or in mid-body, must
        // give its handles back.
        ExpectRecordEmpty(g_htmlHandles);
    }

    // No what_is_new_link: false, and nothing to report.
    ClearErrors();
    UseManifest(HttpUrl(L"/f/net/manifest.xml"));
    VARIANT html;
    VariantInit(&html);
    EXPECT_FALSE(Update_GetHTML(&html));
    EXPECT_EQ(VT_EMPTY, html.vt);
    // A null result pointer is refused quietly as well; the empty error list below covers both
    // calls.
    EXPECT_FALSE(Update_GetHTML(nullptr));
    EXPECT_EQ(Codes{}, Errors());
}

TEST_F(ManifestTest, GetHtmlAndGetXmlRunAtOnce)
{
    // The page is slow to come, so that the manifest reads of one thread
    // fall inside the page fetches of the other.
    UseManifest(HttpUrl(
        ManifestWithLink(L"mt-both.xml", "http://localhost:@HTTP_PORT@/b/delay_ms=150/f/net/whatsnew-ru.html")));
    // Five pages at 150 ms or more take at least 750 ms, and fifteen manifest reads with 20 ms
    // pauses at least 300 ms, so the two loops overlap.
    const int rounds = 5;
    int pages = 0, manifests = 0;
    volatile LONG finished = 0;
    std::thread html([&] {
        for (int i = 0; i < rounds; ++i) {
            VARIANT page;
            VariantInit(&page);
            if (Update_GetHTML(&page))
                ++pages;
            VariantClear(&page);
        }
        InterlockedIncrement(&finished);
    });
    std::thread xml([&] {
        for (int i = 0; i < rounds * 3; ++i) {
            // The result counts the closing zero, so 1 would be an empty body and 0 a failed
            // fetch; only more than 1 means that a manifest arrived.
            if (Update_GetXml(0, nullptr) > 1)
                ++manifests;
            Sleep(20);
        }
        InterlockedIncrement(&finished);
    });
    // std::thread has no join with a time limit, so the main thread watches the counter instead,
    // every 50 ms for at most about 60 s.
    for (int waited = 0; finished < 2 && waited < 60000; waited += 50)
        Sleep(50);
    if (finished < 2) {
        // A lock-order fault: the threads cannot be joined, so end here.
        fprintf(stderr, "Update_GetHTML and Update_GetXml did not finish within 60 s\n");
        fflush(stderr);
        // Returning would destroy threads that are still joinable, which calls std::terminate.
        // This ends the whole process at once with exit code 3, and because it flushes no streams,
        // the message is flushed before it.
        TerminateProcess(GetCurrentProcess(), 3);
    }
    html.join();
    xml.join();
    // Each counter is written by one thread and read only after both joins, so plain ints are
    // enough.
    EXPECT_EQ(rounds, pages);
    EXPECT_EQ(rounds * 3, manifests);
    EXPECT_EQ(Codes{}, Errors());
}
