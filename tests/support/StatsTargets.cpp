#include "tests/support/StatsTargets.h"

#include <algorithm>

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

}  // namespace testenv
