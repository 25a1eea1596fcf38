/*
 * Checks that nested MessageCapture objects work like a stack: the innermost records what is
 * shown, and when it goes the outer one takes over again.
 */
#include "shared/base/messages.h"

#include <gtest/gtest.h>

using namespace kp;

TEST(Messages, CaptureRecordsAndRestores) {
    {
        MessageCapture outer;
        {
            MessageCapture inner;
            Show_Message(QStringLiteral("連線失敗！"), QStringLiteral("檢查"),
                         MessageIcon::Information);
            ASSERT_EQ(inner.messages().size(), 1u);
            EXPECT_EQ(inner.messages()[0].title, QStringLiteral("檢查"));
        }
        Show_Message(QStringLiteral("b"), {}, MessageIcon::Critical);
        // A count of 1 also shows that the message recorded by inner did not reach outer.
        ASSERT_EQ(outer.messages().size(), 1u);
        EXPECT_EQ(outer.messages()[0].icon, MessageIcon::Critical);
    }
}
