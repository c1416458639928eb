// The XML document helper: documents that declare a document type are
// refused before any parsing, whatever their encoding; a save that would not
// parse back leaves the old file as it was.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <windows.h>

#include "tests/support/TestEnv.h"
#include "platform/Com.h"
#include "platform/XmlDocument.h"

using platform::XmlDocument;
using platform::XmlFileState;

namespace {

// Refused and DoesNotParse are kept apart so that a document type turned down by the helper cannot
// pass for an ordinary syntax error.
enum class Outcome { Loads, Refused, DoesNotParse };

struct DocumentCase {
    const char* name;
    std::string bytes;
    Outcome outcome;
    // False for the cases whose bytes are UTF-16 or begin with a byte order mark: those test how
    // the encoding is found in raw bytes, which has no counterpart in text that is already
    // decoded.
    bool utf8;  // also given as text to LoadXml
};

// GoogleTest finds this overload through the argument's type and prints the case's name in a
// failure instead of a dump of the struct's bytes.
void PrintTo(const DocumentCase& c, std::ostream* out)
{
    *out << c.name;
}

void PrintTo(Outcome outcome, std::ostream* out)
{
    *out << (outcome == Outcome::Loads ? "loads" : outcome == Outcome::Refused ? "refused" : "does not parse");
}

// UTF-16 bytes of an ASCII text, little- or big-endian.
std::string Utf16(const std::string& ascii, bool bigEndian)
{
    std::string out;
    for (char c : ascii) {
        // Each character gives two bytes, the zero one first for big-endian: '<' (0x3C) becomes 00
        // 3C there and 3C 00 in little-endian. A constant zero as the high byte is right for ASCII
        // only.
        out += bigEndian ? '\0' : c;
        out += bigEndian ? c : '\0';
    }
    return out;
}

// Every result other than S_OK and kDocumentTypeRefused counts as DoesNotParse. That takes in
// S_FALSE, which is a success code to SUCCEEDED() but is not a loaded document here.
Outcome OutcomeOf(HRESULT hr)
{
    if (hr == S_OK)
        return Outcome::Loads;
    return hr == platform::kDocumentTypeRefused ? Outcome::Refused : Outcome::DoesNotParse;
}

class DocumentTypes : public ::testing::TestWithParam<DocumentCase> {
protected:
    // As a member of the fixture it outlives the locals of the test body, so the documents are
    // released before this scope ends.
    testenv::ComScope com;
};

TEST_P(DocumentTypes, AreRefusedBeforeTheParserSeesThem)
{
    const DocumentCase& c = GetParam();
    XmlDocument bytes;
    ASSERT_EQ(S_OK, bytes.Create());
    EXPECT_EQ(c.outcome, OutcomeOf(bytes.LoadBytes(c.bytes)));
    if (c.utf8) {
        // The text goes into a document of its own, so nothing left by LoadBytes can decide the
        // second result.
        XmlDocument text;
        ASSERT_EQ(S_OK, text.Create());
        EXPECT_EQ(c.outcome, OutcomeOf(text.LoadXml(testenv::FromUtf8(c.bytes))));
    }
}

// The byte order mark of little-endian UTF-16. Utf16() does not write one, so the cases that want
// it put it in front themselves.
const std::string kUtf16Mark = "\xFF\xFE";

// Only a real declaration counts. The same characters in a comment, in CDATA or written with &lt;
// are content and load. In ACommentThatNeverEnds they still belong to the open comment, so the
// text fails to parse and is not refused. The lower-case form is no valid XML either, yet it is
// expected to be refused. The big-endian case has no mark, so only its zero bytes show the
// encoding. The case names become parts of test names and may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Prologs, DocumentTypes,
    ::testing::Values(
        DocumentCase{"Plain", "<?xml version='1.0' encoding='utf-8'?><r>x</r>", Outcome::Loads, true},
        DocumentCase{"CommentsAndInstructionsFirst",
                     "<?xml version='1.0'?>\r\n<!-- not a <!DOCTYPE r> -->\n<?pi data?>\t"
                     "<r>&lt;!DOCTYPE r&gt;<![CDATA[<!DOCTYPE r>]]></r>",
                     Outcome::Loads, true},
        DocumentCase{"Utf8Mark", "\xEF\xBB\xBF<r/>", Outcome::Loads, false},
        DocumentCase{"Utf16WithMark", kUtf16Mark + Utf16("<?xml version='1.0' encoding='utf-16'?><r/>", false),
                     Outcome::Loads, false},
        DocumentCase{"InternalEntity", "<?xml version='1.0'?><!DOCTYPE r [<!ENTITY e 'x'>]><r>&e;</r>",
                     Outcome::Refused, true},
        DocumentCase{"AfterAComment", "<!-- c --><?pi?><!DOCTYPE r><r/>", Outcome::Refused, true},
        DocumentCase{"ExternalDtd", "<!DOCTYPE r SYSTEM 'http://localhost:1/r.dtd'><r/>", Outcome::Refused, true},
        DocumentCase{"LowerCase", "<!doctype r><r/>", Outcome::Refused, true},
        DocumentCase{"Utf8MarkThenDoctype", "\xEF\xBB\xBF<!DOCTYPE r><r/>", Outcome::Refused, false},
        DocumentCase{"Utf16LittleEndianWithMark", kUtf16Mark + Utf16("<!DOCTYPE r [<!ENTITY e 'x'>]><r>&e;</r>", false),
                     Outcome::Refused, false},
        DocumentCase{"Utf16BigEndianWithoutMark", Utf16("<!DOCTYPE r [<!ENTITY e 'x'>]><r>&e;</r>", true),
                     Outcome::Refused, false},
        DocumentCase{"Empty", "", Outcome::DoesNotParse, true},
        DocumentCase{"NotXml", "lang=1031", Outcome::DoesNotParse, true},
        DocumentCase{"Unterminated", "<r><a></r>", Outcome::DoesNotParse, true},
        DocumentCase{"ACommentThatNeverEnds", "<!-- <!DOCTYPE r><r/>", Outcome::DoesNotParse, true}),
    [](const ::testing::TestParamInfo<DocumentCase>& info) { return info.param.name; });

class XmlFiles : public ::testing::Test {
protected:
    // Removed before the test as well as after it, so a file left by an aborted run cannot stand
    // in for the missing one that some tests start from.
    void SetUp() override { testenv::RemoveFile(path); }
    void TearDown() override { testenv::RemoveFile(path); }

    const std::wstring path = testenv::DataFile(L"XmlDocumentTest.xml");
    testenv::ComScope com;
};

TEST_F(XmlFiles, AFileThatDeclaresADocumentTypeIsUnreadableNotMalformed)
{
    XmlDocument doc;
    ASSERT_EQ(S_OK, doc.Create());
    // SetUp has removed the file, so Missing is the only right answer here; the same document
    // object is then used for all the later loads.
    EXPECT_EQ(XmlFileState::Missing, doc.LoadFile(path));
    testenv::WriteBytes(path, "<r><a></r>");
    EXPECT_EQ(XmlFileState::Malformed, doc.LoadFile(path));
    testenv::WriteBytes(path, "<!DOCTYPE r [<!ENTITY e 'x'>]><r>&e;</r>");
    // Set to success first, so the refusal code compared below must have been written by LoadFile.
    HRESULT error = S_OK;
    EXPECT_EQ(XmlFileState::Unreadable, doc.LoadFile(path, &error));
    EXPECT_EQ(platform::kDocumentTypeRefused, error);
    testenv::WriteBytes(path, "<r>x</r>");
    EXPECT_EQ(XmlFileState::Loaded, doc.LoadFile(path));
}

// A replacement hands back the identity of the file it left, by which a
// later load knows that nothing else wrote the file since; any other write
// (in place, by rename, a removal) makes it read the file again.
TEST_F(XmlFiles, AReplacedFileIsKnownByItsIdentityUntilAnotherWriteChangesIt)
{
    const std::string ours = "<?xml version='1.0' encoding='utf-8'?>\r\n<r><v>ours</v></r>\r\n";
    const std::wstring other = testenv::DataFile(L"XmlDocumentTest-other.xml");
    // The lambdas capture nothing, because only then do they convert to plain function pointers;
    // both paths therefore come in as parameters.
    const struct {
        const char* name;
        void (*write)(const std::wstring& path, const std::wstring& other);
        XmlFileState state;
    } changes[] = {
        {"written in place, another size",
         [](const std::wstring& path, const std::wstring&) { testenv::WriteBytes(path, "<r><v>theirs</v></r>"); },
         XmlFileState::Loaded},
        {"written in place, the same size",
         [](const std::wstring& path, const std::wstring&) {
             std::string bytes = testenv::ReadBytes(path);
             // Four bytes replace four, so the file's size gives nothing away. The write time is
             // then moved, since two writes in quick succession could otherwise carry the same
             // time.
             bytes.replace(bytes.find("ours"), 4, "ouch");
             testenv::WriteBytes(path, bytes);
             EXPECT_TRUE(testenv::ShiftLastWriteTime(path, 2));  // a write of its own time
         },
         XmlFileState::Loaded},
        {"replaced by rename",
         [](const std::wstring& path, const std::wstring& other) {
             // Here another file takes over the name, with a size and a time of its own, and the
             // path itself is never opened for writing.
             testenv::WriteBytes(other, "<r><v>renamed</v></r>");
             MoveFileExW(other.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
         },
         XmlFileState::Loaded},
        {"broken in place",
         [](const std::wstring& path, const std::wstring&) { testenv::WriteBytes(path, "<r><v>"); },
         XmlFileState::Malformed},
        {"removed", [](const std::wstring& path, const std::wstring&) { testenv::RemoveFile(path); },
         XmlFileState::Missing},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        platform::FileIdentity identity;
        // Every round begins with a fresh replacement, so it does not matter that the round before
        // left the file broken or removed.
        ASSERT_EQ(S_OK, platform::ReplaceFileWith(path, ours, platform::WrittenCheck::SameBytes, &identity));
        EXPECT_EQ(ours, testenv::ReadBytes(path));
        XmlDocument doc;
        // The document is new and has loaded nothing, so Unchanged can only come from comparing
        // the file with the identity, not from content the object already holds.
        EXPECT_EQ(XmlFileState::Unchanged, doc.LoadFileIfChanged(path, identity));

        change.write(path, other);
        EXPECT_EQ(change.state, doc.LoadFileIfChanged(path, identity));
        // The load above must also have brought the identity up to date, even for a malformed
        // file, which is then not parsed a second time. A removed file has no state to compare
        // with and stays Missing.
        EXPECT_EQ(change.state == XmlFileState::Missing ? XmlFileState::Missing : XmlFileState::Unchanged,
                  doc.LoadFileIfChanged(path, identity))
            << "the state just read was not taken as known";
    }
    testenv::RemoveFile(other);
}

// A document with its declaration, saved again and again: nothing of it
// stays in the process (MSXML under Wine keeps the whole of a document it
// saved with a declaration node of its own making).
TEST_F(XmlFiles, SavingADeclaredDocumentLeavesNoMemoryBehind)
{
    // Document and root are local to the lambda, so both are released when it returns; memory that
    // is still held after that was kept by the library or the helper.
    auto save = [this] {
        XmlDocument doc;
        platform::ComPtr<IXMLDOMNode> root;
        if (doc.Create() != S_OK || doc.AppendDeclaration() != S_OK || doc.AppendElement(nullptr, L"r", &root) != S_OK)
            return false;
        for (int i = 0; i < 5000; ++i) {
            if (FAILED(doc.AppendTextElement(root.Get(), L"v", L"1." + std::to_wstring(i))))
                return false;
        }
        return doc.SaveReplacing(path) == S_OK;
    };
    // The first save is left out of the measurement, because one-time allocations would otherwise
    // count as growth.
    ASSERT_TRUE(save());  // what the parser makes once
    const size_t before = testenv::PrivateBytes();
    ASSERT_LT(0u, before) << "the private bytes cannot be read";
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(save());
    const size_t after = testenv::PrivateBytes();
    // Ten saves may add 2 MiB together, about 209,000 bytes each. That leaves room for the heap's
    // own variation, while keeping ten trees of 5000 elements would go past it.
    EXPECT_LT(after, before + 2 * 1024 * 1024) << before << " -> " << after;
    // A position of 0 means that the declaration is there and that nothing, not even a byte order
    // mark, stands before it.
    EXPECT_EQ(0u, testenv::ReadBytes(path).find("<?xml version='1.0' encoding='utf-8'?>"));
    EXPECT_TRUE(testenv::XmlFileHasRoot(path, L"r"));
}

TEST_F(XmlFiles, ASaveThatWouldNotParseBackLeavesTheOldFile)
{
    testenv::WriteBytes(path, "<?xml version='1.0'?><r><v>old</v></r>");
    const std::string before = testenv::ReadBytes(path);
    struct {
        // U+FFFE must never be saved. For the control character and the lone high surrogate either
        // result is accepted, as long as the file on disk still parses. In the last text the
        // letter x ends the hex escape, because it is no hex digit.
        platform::WString text;
        bool neverSaved;  // the parser's writer turns it into bytes that do not parse
    } cases[] = {{L"\xFFFE", true}, {L"a\x0001", false}, {L"\xD800x", false}};
    for (const auto& c : cases) {
        XmlDocument doc;
        ASSERT_EQ(S_OK, doc.Create());
        platform::ComPtr<IXMLDOMNode> root;
        ASSERT_EQ(S_OK, doc.AppendDeclaration());
        ASSERT_EQ(S_OK, doc.AppendElement(nullptr, L"r", &root));
        // A text may be turned down while the element is appended or only by the save; both count
        // as not saved, and after a failed append SaveReplacing is not called.
        const bool saved = SUCCEEDED(doc.AppendTextElement(root.Get(), L"v", c.text)) &&
                           SUCCEEDED(doc.SaveReplacing(path));
        if (c.neverSaved) {
            EXPECT_FALSE(saved) << testenv::ToUtf8(c.text);
        }
        // Whatever the writer made of the text: the file parses, old or new.
        if (saved) {
            EXPECT_TRUE(testenv::XmlFileHasRoot(path, L"r")) << testenv::ToUtf8(c.text);
            // Puts the old bytes back after a save that went through, so the next case starts from
            // the same file. The comparison below therefore tells something about the failed saves
            // only.
            testenv::WriteBytes(path, before);
        }
        EXPECT_EQ(before, testenv::ReadBytes(path)) << testenv::ToUtf8(c.text);
    }
    // No temporary file is left beside it.
    WIN32_FIND_DATAW found;
    // The search covers the whole data folder, and an invalid handle is the answer when nothing
    // matches.
    HANDLE search = FindFirstFileW((testenv::DataFolder() + L"\\*.tmp").c_str(), &found);
    EXPECT_EQ(INVALID_HANDLE_VALUE, search);
    if (search != INVALID_HANDLE_VALUE)
        FindClose(search);

    XmlDocument sound;
    ASSERT_EQ(S_OK, sound.Create());
    platform::ComPtr<IXMLDOMNode> root;
    ASSERT_EQ(S_OK, sound.AppendElement(nullptr, L"r", &root));
    // The space after the escape ends it, so this is U+00E9 alone. The ampersand and the less-than
    // sign must be escaped on writing, or the file would not parse back.
    ASSERT_EQ(S_OK, sound.AppendTextElement(root.Get(), L"v", L"new \x00e9 & <"));
    EXPECT_EQ(S_OK, sound.SaveReplacing(path));
    EXPECT_TRUE(testenv::XmlFileHasRoot(path, L"r"));
}

}  // namespace
