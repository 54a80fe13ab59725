// HTTP posts over libcurl: the transport of the session telemetry.
//
// Rules:
// - Post sends one request and waits for it, never longer than the connect time-out to reach the
//   server and the total time-out for the whole exchange. The answer's body is not read.
// - Only http:// and https:// addresses are used; redirects are not followed. Nothing else of the
//   process changes (no signals: curl runs without them).
// - Init once before the first post and Cleanup once after the last (the library's global state);
//   both count, so nested pairs are fine. Main thread only.
#pragma once
#include <string>
#include <vector>

namespace gumo::http {

struct PostOptions {
    long connectTimeoutMs = 2000;
    long totalTimeoutMs = 4000;
};

struct PostResult {
    bool sent = false;   // the exchange completed (any HTTP status)
    long status = 0;     // the HTTP status, 0 when none came
    std::string error;   // why it was not sent
};

bool Init();
void Cleanup();
// POSTs body to url with the given headers ("Name: value").
PostResult Post(const std::string& url, const std::string& body, const std::vector<std::string>& headers,
                const PostOptions& options = {});
// True for an http:// or https:// address with a host.
bool IsHttpUrl(const std::string& url);

}  // namespace gumo::http
