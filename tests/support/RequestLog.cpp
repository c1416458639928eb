#include "tests/support/RequestLog.h"

#include <cctype>
#include <sstream>

#include "tests/support/TestEnv.h"

namespace testenv {

namespace {

std::string LogText()
{
    return ReadBytes(Env(L"VT_STATE_DIR") + L"\\requests.jsonl");
}

// Just enough JSON for the log's lines: objects, strings, numbers.
class LineParser {
public:
    explicit LineParser(const std::string& text) : m_text(text) {}

    bool Parse(LoggedRequest& out)
    {
        if (!Expect('{'))
            return false;
        while (Skip() && Peek() != '}') {
            std::string key;
            if (!String(key) || !Expect(':'))
                return false;
            if (key == "headers") {
                if (!Headers(out.headers))
                    return false;
            } else if (Peek() == '"') {
                std::string value;
                if (!String(value))
                    return false;
                if (key == "listener")
                    out.listener = value;
                else if (key == "method")
                    out.method = value;
                else if (key == "target")
                    out.target = value;
                else if (key == "version")
                    out.version = value;
            } else {
                SkipScalar();
            }
            Skip();
            if (Peek() == ',')
                ++m_pos;
        }
        return true;
    }

private:
    bool Skip()
    {
        while (m_pos < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_pos])))
            ++m_pos;
        return m_pos < m_text.size();
    }
    char Peek() { return Skip() ? m_text[m_pos] : '\0'; }
    bool Expect(char c)
    {
        if (Peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    void SkipScalar()
    {
        while (m_pos < m_text.size() && m_text[m_pos] != ',' && m_text[m_pos] != '}')
            ++m_pos;
    }
    bool Headers(std::map<std::string, std::string>& headers)
    {
        if (!Expect('{'))
            return false;
        while (Peek() != '}') {
            std::string name, value;
            if (!String(name) || !Expect(':') || !String(value))
                return false;
            headers[name] = value;
            if (Peek() == ',')
                ++m_pos;
        }
        ++m_pos;
        return true;
    }
    bool String(std::string& out)
    {
        if (!Expect('"'))
            return false;
        while (m_pos < m_text.size()) {
            char c = m_text[m_pos++];
            if (c == '"')
                return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_pos >= m_text.size())
                return false;
            c = m_text[m_pos++];
            switch (c) {
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                const unsigned code = static_cast<unsigned>(std::stoul(m_text.substr(m_pos, 4), nullptr, 16));
                m_pos += 4;
                out += ToUtf8(std::wstring(1, static_cast<wchar_t>(code)));
                break;
            }
            default: out += c;
            }
        }
        return false;
    }

    const std::string& m_text;
    size_t m_pos = 0;
};

}  // namespace

std::string LoggedRequest::Header(const std::string& name) const
{
    for (const auto& entry : headers) {
        if (entry.first.size() != name.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(entry.first[i])) ==
                   std::tolower(static_cast<unsigned char>(name[i]));
        if (same)
            return entry.second;
    }
    return std::string();
}

RequestLog::RequestLog() : m_start(LogText().size()) {}

std::vector<LoggedRequest> RequestLog::Since() const
{
    const std::string text = LogText();
    std::vector<LoggedRequest> out;
    std::istringstream lines(m_start < text.size() ? text.substr(m_start) : std::string());
    std::string line;
    while (std::getline(lines, line)) {
        LoggedRequest request;
        if (!line.empty() && LineParser(line).Parse(request))
            out.push_back(request);
    }
    return out;
}

std::vector<LoggedRequest> RequestLog::Matching(const std::string& part) const
{
    std::vector<LoggedRequest> out;
    for (const LoggedRequest& request : Since())
        if (request.target.find(part) != std::string::npos)
            out.push_back(request);
    return out;
}

}  // namespace testenv
