// Names for the cases of a parameterised test, made from the words that describe each case in
// its table: the case "table past the end of the file" runs as the test
// .../TablePastTheEndOfTheFile, so that a failure, and a --gtest_filter or ctest -R pattern,
// name that one case.
//
//   INSTANTIATE_TEST_SUITE_P(BrokenFont, RefusedAtTheOpen, testing::ValuesIn(kOpenCases),
//                            casenames::NamedBy<&OpenCase::what>());
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

namespace casenames {

// The words run together, each begun with a capital: letters and digits are kept, an apostrophe
// is left out and anything else parts two words. A minus sign that begins a number or its
// exponent is the word "Minus" (-1e-6 gives Minus1eMinus6), and two numbers in a row stay apart
// with an underscore ("(3,1) before (1,0)" gives 3_1Before1_0). Words without a letter or a digit give "Case"; two cases that come out alike
// stop the test program at its start, as GoogleTest refuses a name twice.
inline std::string Identifier(std::string_view words) {
    std::string name;
    bool newWord = true;
    for (size_t i = 0; i < words.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(words[i]);
        if (std::isalnum(c)) {
            if (newWord && std::isdigit(c) && !name.empty() && std::isdigit(static_cast<unsigned char>(name.back())))
                name += '_';
            name += newWord ? static_cast<char>(std::toupper(c)) : static_cast<char>(c);
            newWord = false;
            continue;
        }
        if (c == '\'') continue;  // "glyf's" is one word
        const auto digitAt = [&](size_t k) { return std::isdigit(static_cast<unsigned char>(words[k])) != 0; };
        const bool exponent = i >= 2 && words[i - 1] == 'e' && digitAt(i - 2);
        const bool beginsANumber = c == '-' && i + 1 < words.size() && digitAt(i + 1) &&
                                   (i == 0 || !std::isalnum(static_cast<unsigned char>(words[i - 1])) || exponent);
        if (beginsANumber) name += "Minus";
        newWord = true;
    }
    return name.empty() ? "Case" : name;
}

// A file name or pattern in words, for Identifier: "../a.ttf" as "dot dot slash a dot ttf", "*"
// as "star", "?" as "any", the empty name as "nothing".
inline std::string Spelled(std::string_view name) {
    if (name.empty()) return "nothing";
    std::string words;
    for (char c : name) {
        if (c == '.') words += " dot ";
        else if (c == '/') words += " slash ";
        else if (c == '*') words += " star ";
        else if (c == '?') words += " any ";
        else words += c;
    }
    return words;
}

// A number as the shortest text that gives it back (0.9e-6 as "9e-07", 2.4f as "2.4"): for the
// words of a name, and for printing a case.
inline std::string Number(double value) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}
inline std::string Number(float value) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

// One character: an ASCII letter or digit as it stands (so that "a" and "A" stay two names),
// any other as U and its four or more hexadecimal digits ("U0020").
inline std::string Character(char32_t c) {
    if (c < 0x80 && std::isalnum(static_cast<unsigned char>(c))) return std::string(1, static_cast<char>(c));
    char hex[16];
    std::snprintf(hex, sizeof hex, "U%04X", static_cast<unsigned>(c));
    return hex;
}

// The name generator for a table whose cases carry their description in the member given
// (a const char* or a std::string).
template <auto Member>
struct NamedBy {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        return Identifier(info.param.*Member);
    }
};

// The name generator for a list of words or strings that are themselves the cases.
struct NamedByValue {
    template <class Value>
    std::string operator()(const testing::TestParamInfo<Value>& info) const {
        return Identifier(info.param);
    }
};

}  // namespace casenames
