// Statistics requests as a server saw them, and stores written for them.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace testenv {

// One record of a statistics request's query, decoded.
struct SentRecord {
    std::string tag;
    std::string value;
    bool bracketed;  // sent as "tag[]=value"
};

// The records in a request target (path and query, origin or absolute
// form), in query order; the USERID pair is not a record.
std::vector<SentRecord> RecordsInTarget(const std::string& target);
// The user id the target carries; "" when there is none.
std::string UserIdInTarget(const std::string& target);

std::string PercentDecode(const std::string& text);

using StatsRecords = std::vector<std::pair<std::wstring, std::wstring>>;

// `count` records whose values tell their position ("r0042-some-padding"):
// tag "k" for most, "a" and "b" now and then (so that repeated tags meet
// the request boundaries), and "once" a single time in the middle.
StatsRecords NumberedStatsRecords(size_t count);

// Checks, with the test framework's non-fatal assertions, that the requests
// (their targets in the order they came) carried `records` as a store of
// NumberedStatsRecords: each request the next stretch of the store, every
// record exactly once, with its own tag, "[]" for every tag but "once", the
// user id `userId` in each, and no target longer than `maxTargetBytes`.
void ExpectDeliveredInOrder(const StatsRecords& records, const std::vector<std::string>& targets,
                            const std::string& userId, size_t maxTargetBytes);

// Writes this program's Statistics.xml with these (tag, value) records, as
// the store would have saved them (texts XML-escaped).
void WriteStatisticsStore(const std::vector<std::pair<std::wstring, std::wstring>>& records);

}  // namespace testenv
