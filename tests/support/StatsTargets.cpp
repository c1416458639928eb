#include "tests/support/StatsTargets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>

#include "tests/support/TestEnv.h"

namespace testenv {

namespace {

std::string Query(const std::string& target)
{
    const size_t mark = target.find('?');
    return mark == std::string::npos ? std::string() : target.substr(mark + 1);
}

std::vector<std::string> Pairs(const std::string& target)
{
    std::vector<std::string> pairs;
    const std::string query = Query(target);
    size_t start = 0;
    while (start <= query.size()) {
        const size_t end = std::min(query.find('&', start), query.size());
        if (end > start)
            pairs.push_back(query.substr(start, end - start));
        start = end + 1;
    }
    return pairs;
}

std::string XmlEscaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

}  // namespace

std::string PercentDecode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::vector<SentRecord> RecordsInTarget(const std::string& target)
{
    std::vector<SentRecord> records;
    for (const std::string& pair : Pairs(target)) {
        const size_t equals = pair.find('=');
        std::string name = pair.substr(0, equals);
        const std::string value = equals == std::string::npos ? std::string() : pair.substr(equals + 1);
        if (name == "USERID")
            continue;
        const bool bracketed = name.size() >= 2 && name.compare(name.size() - 2, 2, "[]") == 0;
        if (bracketed)
            name.resize(name.size() - 2);
        records.push_back(SentRecord{PercentDecode(name), PercentDecode(value), bracketed});
    }
    return records;
}

std::string UserIdInTarget(const std::string& target)
{
    for (const std::string& pair : Pairs(target)) {
        if (pair.compare(0, 7, "USERID=") == 0)
            return PercentDecode(pair.substr(7));
    }
    return std::string();
}

void WriteStatisticsStore(const std::vector<std::pair<std::wstring, std::wstring>>& records)
{
    std::string children;
    for (const auto& record : records)
        children += "<Node><tag>" + XmlEscaped(ToUtf8(record.first)) + "</tag><val>" +
                    XmlEscaped(ToUtf8(record.second)) + "</val></Node>";
    WriteXmlDocument(DataFile(L"Statistics.xml"), "Statistics", children);
}

StatsRecords NumberedStatsRecords(size_t count)
{
    StatsRecords records;
    for (size_t i = 0; i < count; ++i) {
        wchar_t value[32];
        swprintf(value, 32, L"r%04u-some-padding", static_cast<unsigned>(i));
        const wchar_t* tag = i == count / 2 ? L"once" : i % 7 == 0 ? L"a" : i % 11 == 0 ? L"b" : L"k";
        records.emplace_back(tag, value);
    }
    return records;
}

void ExpectDeliveredInOrder(const StatsRecords& records, const std::vector<std::string>& targets,
                            const std::string& userId, size_t maxTargetBytes)
{
    EXPECT_GT(targets.size(), 1u) << "a store this large fits no single request";
    size_t next = 0;
    for (const std::string& target : targets) {
        EXPECT_LE(target.size(), maxTargetBytes) << target.substr(0, 80);
        EXPECT_EQ(userId, UserIdInTarget(target));
        // A request holds the next stretch of the store: its positions are
        // those that follow the last request's, each once.
        std::vector<size_t> positions;
        for (const SentRecord& sent : RecordsInTarget(target)) {
            const size_t at = static_cast<size_t>(std::stoul(sent.value.substr(1, 4)));
            if (at >= records.size()) {
                ADD_FAILURE() << "no such record: " << sent.value;
                continue;
            }
            EXPECT_EQ(ToUtf8(records[at].first), sent.tag) << sent.value;
            EXPECT_EQ(sent.tag != "once", sent.bracketed) << sent.tag << " in " << sent.value;
            positions.push_back(at);
        }
        std::sort(positions.begin(), positions.end());
        for (size_t at : positions)
            EXPECT_EQ(next++, at) << "a record twice, out of order or missing";
    }
    EXPECT_EQ(records.size(), next) << "records missing at the end";
}

}  // namespace testenv
