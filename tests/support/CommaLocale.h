// SPDX-License-Identifier: MIT
// A scope under a comma-decimal locale, as the program runs on a German desktop (Qt puts the
// environment's locale in force at start-up: 1.5 is written 1,5 there). The locale must be
// installed (make deps generates it); a test that needs it fails without it, it does not skip.
#pragma once

#include <clocale>
#include <cstring>
#include <string>

class TCommaLocale
{
public:
    static constexpr const char *kName = "de_DE.UTF-8";

    TCommaLocale()
    {
        if (const char *old = std::setlocale(LC_ALL, nullptr))
            fOld = old;
        fOk = std::setlocale(LC_ALL, kName) != nullptr &&
              std::strcmp(std::localeconv()->decimal_point, ",") == 0;
    }
    ~TCommaLocale() { std::setlocale(LC_ALL, fOld.c_str()); }
    TCommaLocale(const TCommaLocale &) = delete;
    TCommaLocale &operator=(const TCommaLocale &) = delete;

    // The locale is in force and writes a decimal comma.
    bool Ok() const { return fOk; }

private:
    std::string fOld = "C";
    bool fOk = false;
};

#define ASSERT_COMMA_LOCALE(scope)                                                                 \
    ASSERT_TRUE((scope).Ok()) << "the locale " << TCommaLocale::kName                              \
                              << " is missing; make deps generates it"
