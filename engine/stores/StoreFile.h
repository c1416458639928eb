// What the two stores (statistics, skipped versions) share about their XML
// files: how a file is created at load, and how it is read so that a file
// that is merely busy is told apart from one that does not parse.
#pragma once

#include <windows.h>

#include "platform/WideString.h"
#include "platform/XmlDocument.h"

enum class StoreFileState {
    Loaded,      // the document holds the file's content
    Missing,     // no such file
    Malformed,   // read completely, but it does not parse (an empty file too)
    Unreadable,  // exists but cannot be read now: held open, no access, ...
};

// Reads the file's bytes once and parses exactly those bytes into `doc`
// (already created), so the answer always describes one state of the file.
// A store may replace the file by a fresh document only for Missing and
// Malformed; for Unreadable the operation fails and the file stays as it is.
// `error` receives the system error of an Unreadable file.
StoreFileState LoadStoreFile(const platform::WString& path, platform::XmlDocument& doc, HRESULT* error = nullptr);

// Creates the file with `bytes` when it does not exist (CREATE_NEW, plain
// file calls, no COM: safe while the library is being loaded). An existing
// file, whatever its state, is never touched.
void CreateStoreFileIfMissing(const platform::WString& path, const char* bytes);
