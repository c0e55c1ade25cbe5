/*
 * Throws each kind of ad exception, catches it as AdException and checks its message, inner
 * message and cause. The same two texts must then survive a round trip through Serialize. One
 * parameterised body serves a table of cases, each raising its exception through a stored
 * function.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "ads/AdException.h"

using namespace ads;

struct ExceptionCase {
    const char* name;
    std::function<void()> raise;
    const char* message;
    const char* inner_message;
};

class AdExceptionFamily : public ::testing::TestWithParam<ExceptionCase> {};

std::exception_ptr Cause() {
    return std::make_exception_ptr(std::runtime_error("socket closed"));
}

TEST_P(AdExceptionFamily, IsCaughtAsAdExceptionWithItsMessageAndCause) {
    try {
        GetParam().raise();
        FAIL() << "nothing thrown";
    } catch (const AdException& e) {
        EXPECT_STREQ(e.what(), GetParam().message);
        EXPECT_EQ(e.InnerMessage(), GetParam().inner_message);
        // The cause must be present exactly when the case names an inner message, so an empty
        // string in the table also means no cause.
        EXPECT_EQ(static_cast<bool>(e.InnerException()), *GetParam().inner_message != 0);
        if (e.InnerException()) {
            EXPECT_THROW(std::rethrow_exception(e.InnerException()), std::runtime_error);
        }

        // Only the two texts are compared after the round trip, not the cause.
        AdException back(e.Serialize());
        EXPECT_STREQ(back.what(), GetParam().message);
        EXPECT_EQ(back.InnerMessage(), GetParam().inner_message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, AdExceptionFamily,
    ::testing::Values(ExceptionCase{"Plain", [] { throw AdException(); }, "AdException", ""},
                      ExceptionCase{"Wrapped", [] { throw AdException("Ad Exception", Cause()); },
                                    "Ad Exception", "socket closed"},
                      ExceptionCase{"Init", [] { throw AdInitException("init"); }, "init", ""},
                      ExceptionCase{"Show", [] { throw AdShowException("show", Cause()); }, "show",
                                    "socket closed"},
                      ExceptionCase{"Hide", [] { throw AdHideException("hide"); }, "hide", ""}),
    [](const auto& info) { return std::string(info.param.name); });
