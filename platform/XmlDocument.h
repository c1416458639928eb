// A fresh MSXML DOM document per operation, with the few building and
// reading steps the library's XML files need, the one-pass read of a file
// (and the identity that tells whether it changed since), and the
// replace-by-rename save with its check of what was written. The file side
// of the last two is in XmlFile.cpp, which a program that only reads (the
// launcher) does not link.
#pragma once

#include <string>
#include <vector>
#include <windows.h>
#include <msxml.h>

#include "platform/Com.h"
#include "platform/Handle.h"
#include "platform/WideString.h"

namespace platform {

// What reading an XML file found.
enum class XmlFileState {
    Loaded,      // the document holds the file's content
    Missing,     // no such file
    Malformed,   // read completely, but it does not parse (an empty file too)
    Unreadable,  // exists but is not to be read: held open, no access, a document type declared
    Unchanged,   // LoadFileIfChanged only: still the state the caller read or wrote last; nothing read
};

// What tells one state of a file from another without reading it: its size
// and its last write time. (Which file it is, its volume and index, costs a
// query of the volume each time, as much as the rest of a small save.)
struct FileIdentity {
    ULONGLONG size = 0;
    ULONGLONG lastWrite = 0;
    bool known = false;  // false: no state of the file is known

    bool operator==(const FileIdentity& other) const
    {
        return known && other.known && size == other.size && lastWrite == other.lastWrite;
    }
};

// Opens one of the library's XML files for reading it whole, as every reader
// of them does. Write sharing is refused: a file that someone is writing in
// place is busy, and half of it must not be taken for a broken file. Delete
// sharing lets a save replace the file while the old bytes are read. No
// handle: the file is missing (`failure` S_OK) or cannot be read (`failure`
// says why).
UniqueHandle OpenXmlFileForReading(const WString& path, HRESULT& failure);
// Appends what is left of the open file to `bytes`.
HRESULT ReadFileToEnd(HANDLE file, std::string& bytes);

// How a replacement checks the file it wrote before it moves it into place.
enum class WrittenCheck {
    Parses,     // it parses back (for bytes the caller did not check itself)
    SameBytes,  // it reads back as the bytes given (for bytes the caller
                // serialised from texts it checked on their way in)
};

// Writes `bytes` to a temporary file beside `path`, reads it back, checks it
// as `check` says, and moves it over `path` (MoveFileExW, replacing, written
// through), so that a failed save leaves the old file as it was and no save
// leaves a file the library cannot read; a file that is read-only or held
// open by someone who refuses its deletion is never replaced. Returns the
// HRESULT of the first step that failed (ERROR_INVALID_DATA for a file
// that does not read back as it must). `written`, when given, receives the
// identity of the file now at `path` once it was replaced.
HRESULT ReplaceFileWith(const WString& path, const std::string& bytes, WrittenCheck check,
                        FileIdentity* written = nullptr);

// The declaration every XML file of the library starts with.
const char kXmlDeclaration[] = "<?xml version='1.0' encoding='utf-8'?>\r\n";

// What loading answers for a document that declares a document type
// (ERROR_INVALID_DATA as an HRESULT).
const HRESULT kDocumentTypeRefused = static_cast<HRESULT>(0x8007000DL);

// Every document is parsed with document type declarations refused and
// external resources never resolved or fetched: no entity of a document can
// name a file or URL that the parser would then read, or expand without
// bound. A document that declares one does not load (kDocumentTypeRefused).
class XmlDocument {
public:
    // Creates the version-independent DOMDocument, told to resolve nothing
    // and validate nothing; COM must be usable on the calling thread. Every
    // other call fails with E_POINTER until this works.
    HRESULT Create();

    // Reads the file's bytes once and parses exactly those bytes, so that
    // the answer always describes one state of the file: a file that another
    // program holds open for writing is Unreadable, never half of it taken
    // for Malformed. A file that declares a document type is Unreadable
    // too: the library never writes one, so the file is not its own. `error`
    // receives why an Unreadable file could not be read. Only Missing and
    // Malformed may be answered with a fresh file.
    XmlFileState LoadFile(const WString& path, HRESULT* error = nullptr);
    // LoadFile for a caller that keeps what it read: `identity` holds that
    // of the state it knows (or nothing known). When the file still has it,
    // nothing is read and the answer is Unchanged; otherwise the file is
    // loaded as LoadFile does (the document created first when Create was
    // not called), and `identity` receives that of the state read (nothing
    // known when it is Missing or Unreadable).
    XmlFileState LoadFileIfChanged(const WString& path, FileIdentity& identity, HRESULT* error = nullptr);

    // Parses a document's bytes (its encoding as the declaration or a
    // byte-order mark says) or its text. S_OK when it parsed; anything else
    // (S_FALSE, kDocumentTypeRefused and errors alike) means it did not.
    HRESULT LoadBytes(const std::string& bytes);
    HRESULT LoadXml(const WString& text);

    // The document serialised in UTF-8 (after the declaration, when one was
    // appended), replacing `path` as ReplaceFileWith does, checked by parsing
    // it back.
    HRESULT SaveReplacing(const WString& path);

    // The declaration kXmlDeclaration, first in the saved file. It is written
    // by the save rather than kept as a node of the document: MSXML under
    // Wine keeps the whole of a document it saved with a declaration node
    // made this way (megabytes a save for a store of 10,000 entries).
    HRESULT AppendDeclaration();

    // Appends a new element `name` to `parent` (the document when null) and
    // hands back the new node, for the children to be appended to it.
    HRESULT AppendElement(IXMLDOMNode* parent, const WString& name, ComPtr<IXMLDOMNode>* out = nullptr);
    // The same, with the element's text set.
    HRESULT AppendTextElement(IXMLDOMNode* parent, const WString& name, const WString& text);
    // The same, with the integer as the element's typed value.
    HRESULT AppendIntElement(IXMLDOMNode* parent, const WString& name, LONG value);

    // S_OK and the first node matching the XSL pattern `path`, S_FALSE when
    // none does. MSXML may crash on a pattern it does not expect (malformed
    // ones, and even the plain names "and" and "or"), so patterns are built
    // only from the library's own fixed names, never from outside text.
    HRESULT SelectNode(IXMLDOMNode* context, const WString& path, ComPtr<IXMLDOMNode>& out) const;

    // The element's typed value as text (for elements without a data type:
    // their text).
    static HRESULT NodeText(IXMLDOMNode* node, WString& out);

    // The element children of `parent` in document order, found in one pass
    // over its children; only those named exactly `name` when it is given.
    // Walking needs no selection pattern, so any name is safe here.
    static HRESULT ElementChildren(IXMLDOMNode* parent, const wchar_t* name, std::vector<ComPtr<IXMLDOMNode>>& out);
    // The first element child of `parent` named exactly `name`: S_OK and the
    // node, S_FALSE when there is none.
    static HRESULT FirstElementChild(IXMLDOMNode* parent, const WString& name, ComPtr<IXMLDOMNode>& out);

    IXMLDOMDocument* Get() const { return m_document.Get(); }
    IXMLDOMNode* Root() const;  // the document as a node, for selections

private:
    // Reads the open file whole and parses it; what it held.
    XmlFileState LoadOpenFile(HANDLE file, HRESULT& failure);

    ComPtr<IXMLDOMDocument> m_document;
    ComPtr<IXMLDOMNode> m_documentNode;
    bool m_declared = false;
};

// Plain XML names only: letters, digits, '_', '-', '.', not starting with a
// digit, '-' or '.'. Names from outside (manifest tags, the language) are
// used only when they pass.
bool IsPlainXmlName(const WString& name);

}  // namespace platform
