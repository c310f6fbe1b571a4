/*
 * Turns a request's text into a JSON object, cheapest check first: a blank body becomes an empty
 * object, one pass over the characters bounds the nesting, and only then does the parser build a
 * value.
 */
#include "service/http/json_body.h"

#include "service/service_error.h"

namespace qv::service {

namespace {

// Counted before parsing, so that a deep body costs no parser recursion.
bool NestsTooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        // Brackets inside a string do not count, so {"a":"[[["} has depth 1. The escape flag keeps
        // \" from ending the string early.
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            // The limit itself passes: 32 open brackets are accepted, the 33rd ends the scan.
            if (++depth > kMaxJsonDepth) return true;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return false;
}

}  // namespace

Json ParseBody(std::string_view text) {
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return Json::Object();
    if (NestsTooDeep(text)) throw ServiceFailure(Errors::InvalidParams, "The body nests too deep");
    std::string error;
    std::optional<Json> body = Json::Parse(text, &error);
    if (!body) throw ServiceFailure(Errors::InvalidParams, "The body is not JSON: " + error);
    if (!body->IsObject()) throw ServiceFailure(Errors::InvalidParams, "The body must be a JSON object");
    return std::move(*body);
}

}  // namespace qv::service
