#include "files/save_target.h"

#include <gtest/gtest.h>

namespace tarvo {
namespace {

TEST(SaveTarget, AServerIsNamedByAPostgresUriInAnyCaseAndAnythingElseIsAFile) {
    EXPECT_TRUE(SaveTarget::fromName("postgresql://db.example/site").isServer());
    EXPECT_TRUE(SaveTarget::fromName("POSTGRES://db.example").isServer());
    EXPECT_FALSE(SaveTarget::fromName("postgresql:/archive").isServer());
    EXPECT_FALSE(SaveTarget::fromName("/data/postgresql://x.mdb").isServer());
    EXPECT_EQ(SaveTarget::fromName("archive.mdb").path(), "archive.mdb");
}

TEST(SaveTarget, ThePasswordIsNeverShownWhereverTheUriCarriesIt) {
    struct Case {
        const char* uri;
        const char* shown;
    };
    const Case cases[] = {
        {"postgresql://loader:secret@db.example:5433/site",
         "postgresql://loader@db.example:5433/site"},
        {"postgresql://loader:p%40ss@db.example/site", "postgresql://loader@db.example/site"},
        {"postgresql://loader@db.example/site", "postgresql://loader@db.example/site"},
        {"postgresql://db.example/site?password=secret&sslmode=require",
         "postgresql://db.example/site?sslmode=require"},
        {"postgresql:///site?host=/run/pg&PASSWORD=secret", "postgresql:///site?host=/run/pg"},
        {"postgresql://[::1]:5432/site", "postgresql://[::1]:5432/site"},
        {"postgresql://a:b@h1:5432,h2:5433/site", "postgresql://a@h1:5432,h2:5433/site"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(withoutPassword(c.uri), c.shown) << c.uri;
        EXPECT_EQ(SaveTarget::server(c.uri).displayText(), c.shown) << c.uri;
    }
}

}  // namespace
}  // namespace tarvo
