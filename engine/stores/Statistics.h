// The statistics store: the host's tag/value records, kept only in
// Statistics.xml in the data folder until the statistics thread has sent
// them (root Statistics, one Node element with a `tag` and a `val` child per
// record, in the order of storing), so that unsent records survive the
// host's exit.
#pragma once

#include <atomic>
#include <vector>
#include <windows.h>

#include "platform/WideString.h"
#include "engine/stores/XmlStore.h"

class CLibSettings;

// One record: its tag and its value.
struct StatisticsRecord {
    platform::WString tag;
    platform::WString value;
};
struct StatisticsRecordFormat;  // the Node elements (Statistics.cpp)

class CLibStatistics : public XmlEntryStore<StatisticsRecord, StatisticsRecordFormat> {
public:
    // Builds the path and creates the data folder, and the empty document
    // when the file is missing. An existing file is not touched.
    CLibStatistics();

    // Each file operation holds the store's lock from the load to the save
    // and takes COM on the calling thread for its own duration, so any
    // thread may call it. No other lock is taken while it is held.

    // Appends one record; true only when the file was saved with it. A
    // missing or unparsable file is first replaced by an empty document, so
    // the record becomes the only one. A file that cannot be read (busy, no
    // access, a document type declared) or whose root is not Statistics is
    // left as it is: false; so is a text that XML cannot carry.
    bool AddRecord(const platform::WString& tag, const platform::WString& value);

    // Replaces the file by an empty document (Stats_Clear); a file that
    // cannot be read is left as it is and the call fails.
    HRESULT ResetFile();

    // Appends the tag and the value of every record, in file order, to the
    // two lists (equal positions belong to one record). Every element child
    // of the root is a record; a missing `tag` or `val` child reads as empty
    // text, and comments or other non-element nodes are not records. A
    // missing, unparsable or foreign file gives nothing (S_FALSE); a file that
    // cannot be read fails; both leave the lists as they were.
    // `resetMark`, when given, receives the mark to pass to RemoveSentRecords.
    HRESULT ReadAll(std::vector<platform::WString>& tags, std::vector<platform::WString>& values,
                    unsigned long* resetMark = nullptr);

    // After a successful send of the records that ReadAll gave together with
    // `resetMark`: removes the first `count` records. When the file was reset
    // since (Stats_Clear, or the repair of a broken file), the sent records
    // are gone already and nothing is removed (S_FALSE); records stored after
    // the ReadAll stay in either case.
    HRESULT RemoveSentRecords(size_t count, unsigned long resetMark);

    // The settings object that holds the user id: null until Update_Init
    // attaches g_settings (read by any thread, hence atomic).
    std::atomic<CLibSettings*> m_pSettings{nullptr};

private:
    unsigned long m_resets = 0;  // times the file was replaced by a fresh one, under the lock
};

// The module's statistics store (defined with the other module objects).
extern CLibStatistics g_statistics;
