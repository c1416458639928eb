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

// Writes this program's Statistics.xml with these (tag, value) records, as
// the store would have saved them (texts XML-escaped).
void WriteStatisticsStore(const std::vector<std::pair<std::wstring, std::wstring>>& records);

}  // namespace testenv
