// One file fetched over HTTP with the system's WinINet, which is loaded when
// first needed from the system folder (never by its bare name), so that the
// program imports nothing of it and still starts where it is missing.
//
// The whole request (name lookup, connect, answer, body) has one time limit:
// WinINet's own time-outs do not hold for every step (connects above all), so
// a watchdog closes the request when the limit passes and the caller is
// answered then, whatever the request is still doing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct HttpFile {
    enum class Answer {
        Fetched,   // bytes holds the body of a 200 answer
        NotFound,  // the server answered 404
        Unreached, // no file: no network, no answer in time, a proxy error,
                   // another status, a body too large or cut short, the
                   // connection broken off; `what` says which
        Cancelled, // the caller asked to stop before the answer was in
    };
    Answer answer = Answer::Unreached;
    std::vector<uint8_t> bytes;
    std::string what;
};

constexpr unsigned kHttpTimeLimitMilliseconds = 10000;

// The caller's question, asked every few tens of milliseconds while the
// request runs: true closes the request and answers Cancelled at once.
using HttpStopAsked = bool (*)();

// url: "http://..." or "https://..." (the caller checks the scheme). A body
// of more than mostBytes is not taken, nor one shorter than the length the
// server announced.
HttpFile httpGet(const std::string& url, size_t mostBytes,
                 unsigned timeLimitMilliseconds = kHttpTimeLimitMilliseconds,
                 HttpStopAsked stopAsked = nullptr);
