// The update server's request log (one JSON object per line), read back to
// see what the library sent.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace testenv {

struct LoggedRequest {
    std::string listener;  // "http", "https", "https_self" or "proxy"
    std::string method;
    std::string target;    // as sent: path and query, or the proxy's form
    std::string version;
    std::map<std::string, std::string> headers;

    // A header by name, compared without regard to case; "" when absent.
    std::string Header(const std::string& name) const;
};

class RequestLog {
public:
    // Remembers how far the log goes now: Since() then returns only later
    // requests.
    RequestLog();
    std::vector<LoggedRequest> Since() const;
    // The later requests whose target contains `part`.
    std::vector<LoggedRequest> Matching(const std::string& part) const;
    // How many of them there are.
    size_t Count(const std::string& part) const { return Matching(part).size(); }

private:
    size_t m_start;
};

}  // namespace testenv
