/*
 * Sends each POST through a curl handle of its own, blocks until it ends and reports success or
 * failure in the returned result. Post refuses to run unless an Init is still outstanding, and
 * checks the address before it makes a handle.
 */
#include "src/platform/http/http.h"

#include <curl/curl.h>

namespace gumo::http {
namespace {

int g_initCount = 0;

// Returning the full byte count tells curl the data was taken; a smaller one would abort the
// transfer.
size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

}  // namespace

bool Init() {
    if (g_initCount > 0) {
        ++g_initCount;
        return true;
    }
    // A failure leaves the count at 0, so a later Init tries again.
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return false;
    g_initCount = 1;
    return true;
}

void Cleanup() {
    if (g_initCount == 0) return;
    if (--g_initCount == 0) curl_global_cleanup();
}

bool IsHttpUrl(const std::string& url) {
    for (const char* scheme : {"http://", "https://"}) {
        const std::string s(scheme);
        if (url.size() > s.size() && url.compare(0, s.size(), s) == 0 && url[s.size()] != '/') return true;
    }
    return false;
}

PostResult Post(const std::string& url, const std::string& body, const std::vector<std::string>& headers,
                const PostOptions& options) {
    PostResult result;
    if (g_initCount == 0) {
        result.error = "http layer not initialised";
        return result;
    }
    if (!IsHttpUrl(url)) {
        result.error = "not an http or https address";
        return result;
    }
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        result.error = "curl_easy_init failed";
        return result;
    }
    curl_slist* list = nullptr;
    for (const std::string& h : headers) list = curl_slist_append(list, h.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Curl keeps this pointer without copying, so body must stay unchanged until the transfer
    // ends. The explicit size lets a body with zero bytes go out whole.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Discard);
    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK) {
        // An error status still counts as sent: a 404 gives sent true and status 404.
        result.sent = true;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    } else {
        result.error = curl_easy_strerror(code);
    }
    // The handle refers to the header list, so the list is freed after it.
    curl_easy_cleanup(curl);
    curl_slist_free_all(list);
    return result;
}

}  // namespace gumo::http
