// One manifest document, fetched once and parsed once, from which any
// number of tags are read: a check takes every tag from the same document,
// so the version it compares, the installer parameters and the download
// link it acts on belong to one release even when the file on the server is
// replaced meanwhile.
#pragma once

#include <string>
#include <windows.h>
#include <oaidl.h>

#include "platform/WideString.h"
#include "platform/XmlDocument.h"

class ManifestSnapshot {
public:
    ManifestSnapshot() = default;
    ManifestSnapshot(const ManifestSnapshot&) = delete;
    ManifestSnapshot& operator=(const ManifestSnapshot&) = delete;

    // One GET of the manifest, then Parse. COM must be usable on the calling
    // thread, which is the only one to use the snapshot. False when the
    // fetch failed (reported through OnError by the fetch) or the body does
    // not parse (reported once, as 1610).
    bool Fetch();

    // The manifest's bytes as the server sent them: the document from the
    // first "<" up to the first zero byte. False, with 1610 reported, when
    // it does not parse.
    bool Parse(const std::string& body);

    // The value of `tagName` as Update_GetXmlTag finds it: the element in the
    // section L<lang> of the configured language (read now), else directly
    // under the root "Vantrel". A tag name or language that is not a plain
    // XML name finds nothing. *value receives a new VARIANT (overwritten, not
    // cleared) that the caller owns.
    bool Tag(const platform::WString& tagName, VARIANT* value) const;
    // The same as text: the value converted to a BSTR's text.
    bool TagText(const platform::WString& tagName, platform::WString& text) const;

private:
    platform::XmlDocument m_document;
    bool m_parsed = false;
};
