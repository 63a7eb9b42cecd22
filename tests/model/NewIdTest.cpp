/*
 * Draws 20000 ids from newId and checks that each is a well-formed random UUID and that none
 * repeats.
 */
#include "model/Project.h"

#include <QSet>
#include <QUuid>
#include <gtest/gtest.h>

namespace tesk {
namespace {

TEST(NewId, IsAFreshVersionFourUuidEachTime)
{
    // A repeated id would collapse into one entry, leaving the final size below 20000.
    QSet<QString> seen;
    for (int i = 0; i < 20000; ++i) {
        const QString id = newId();
        ASSERT_EQ(id.size(), 36) << id.toStdString();
        const QUuid uuid = QUuid::fromString(id);
        ASSERT_FALSE(uuid.isNull()) << id.toStdString();
        EXPECT_EQ(uuid.version(), QUuid::Random) << id.toStdString();
        EXPECT_EQ(uuid.variant(), QUuid::DCE) << id.toStdString();
        // The round trip also catches a difference in letter case, which parsing accepts.
        EXPECT_EQ(uuid.toString(QUuid::WithoutBraces), id) << "written as ids always were";
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 20000);
}

} // namespace
} // namespace tesk
