#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "KelvraOscQuery.h"
#include "KelvraParameters.h"
#include "TestParameters.h"

namespace {

using Json = nlohmann::json;
using Type = KelvraParameterType;

KelvraParameters waterLikeTable() {
    KelvraParameters table;
    KelvraParameter damping = declaredParameter("damping", Type::Float, 1);
    damping.defaultValue[0] = 0.995f;
    damping.hasRange = true;
    damping.minimum[0] = 0;
    damping.maximum[0] = 1;
    table.add(damping);
    KelvraParameter mode = declaredParameter("mode", Type::Long, 1);
    mode.values = {0, 1, 4};
    table.add(mode);
    table.add(declaredParameter("paused", Type::Bool, 1));
    table.add(declaredParameter("tint", Type::Color, 4));
    return table;
}

class OscQueryTest : public testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        ASSERT_TRUE(query.open("127.0.0.1", 0, 9000, "test", reason)) << reason;
        query.publish(table, {{"/water/drop", "ffff", "a drop"}, {"/restart", "", "restart"}});
    }

    KelvraParameters table = waterLikeTable();
    KelvraOscQuery query;
};

// A client for the server's port, once it is known.
httplib::Client clientFor(const KelvraOscQuery& query) {
    httplib::Client client("127.0.0.1", query.getPort());
    client.set_read_timeout(5, 0);
    client.set_connection_timeout(5, 0);
    return client;
}

Json getJson(httplib::Client& client, const std::string& path, int expectedStatus = 200) {
    const httplib::Result result = client.Get(path.c_str());
    EXPECT_TRUE(result) << path;
    if (!result) return Json();
    EXPECT_EQ(result->status, expectedStatus) << path;
    return result->body.empty() ? Json() : Json::parse(result->body);
}

TEST_F(OscQueryTest, TheNamespaceListsEachParameterWithItsTypeRangeAndValue) {
    httplib::Client http = clientFor(query);
    const Json root = getJson(http, "/");
    const Json& damping = root["CONTENTS"]["param"]["CONTENTS"]["damping"];
    EXPECT_EQ(damping["FULL_PATH"], "/param/damping");
    EXPECT_EQ(damping["TYPE"], "f");
    EXPECT_FLOAT_EQ(damping["VALUE"][0].get<float>(), 0.995f);
    EXPECT_EQ(damping["RANGE"][0]["MIN"], 0);
    EXPECT_EQ(damping["RANGE"][0]["MAX"], 1);
    EXPECT_EQ(damping["ACCESS"], 3);

    const Json& params = root["CONTENTS"]["param"]["CONTENTS"];
    EXPECT_EQ(params["mode"]["TYPE"], "i");
    EXPECT_EQ(params["mode"]["RANGE"][0]["VALS"], Json::array({0, 1, 4}));
    EXPECT_EQ(params["paused"]["TYPE"], "T");
    EXPECT_EQ(params["paused"]["VALUE"][0], false);
    EXPECT_EQ(params["tint"]["TYPE"], "ffff");
    EXPECT_EQ(root["CONTENTS"]["water"]["CONTENTS"]["drop"]["TYPE"], "ffff");
    EXPECT_FALSE(root["CONTENTS"]["restart"].contains("TYPE"));
}

TEST_F(OscQueryTest, OneNodeOneAttributeAndTheHostInformationAreAnsweredOnTheirOwn) {
    httplib::Client http = clientFor(query);
    EXPECT_EQ(getJson(http, "/param/damping")["TYPE"], "f");
    EXPECT_EQ(getJson(http, "/param/damping/")["TYPE"], "f");
    const Json value = getJson(http, "/param/damping?VALUE");
    ASSERT_EQ(value.size(), 1u);
    EXPECT_FLOAT_EQ(value["VALUE"][0].get<float>(), 0.995f);
    getJson(http, "/param/damping?CRITICAL", 204);
    getJson(http, "/param/nothing", 404);

    const Json host = getJson(http, "/?HOST_INFO");
    EXPECT_EQ(host["OSC_PORT"], 9000);
    EXPECT_EQ(host["OSC_TRANSPORT"], "UDP");
    EXPECT_EQ(host["OSC_IP"], "127.0.0.1");
}

TEST_F(OscQueryTest, ANewValueIsServedOnceItIsPublished) {
    httplib::Client http = clientFor(query);
    std::string reason;
    ASSERT_TRUE(table.set("damping", {0.5f}, reason)) << reason;
    EXPECT_FLOAT_EQ(getJson(http, "/param/damping?VALUE")["VALUE"][0].get<float>(), 0.995f);
    query.publish(table, {});
    EXPECT_FLOAT_EQ(getJson(http, "/param/damping?VALUE")["VALUE"][0].get<float>(), 0.5f);
}

TEST_F(OscQueryTest, OnlyGetIsAnswered) {
    httplib::Client http = clientFor(query);
    const httplib::Result posted = http.Post("/param/damping", "[0.1]", "application/json");
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->status, 405);
    const httplib::Result put = http.Put("/param/damping", "[0.1]", "application/json");
    ASSERT_TRUE(put);
    EXPECT_EQ(put->status, 405);
    EXPECT_FLOAT_EQ(table.find("damping")->value[0], 0.995f);
}

// A client that opens a connection and sends half a request holds at most one of the
// server's threads, and only until its read times out: others are still answered.
TEST_F(OscQueryTest, ASlowClientDoesNotKeepOthersWaiting) {
    const int slow = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(query.getPort()));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(slow, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    const char half[] = "GET /param/damping HTTP/1.1\r\nHost: x";
    ASSERT_GT(send(slow, half, sizeof half - 1, 0), 0);

    httplib::Client http = clientFor(query);
    EXPECT_EQ(getJson(http, "/param/damping")["TYPE"], "f");
    close(slow);
}

TEST(OscQueryOpenTest, APortInUseIsRefusedWithAReason) {
    KelvraOscQuery first, second;
    std::string reason;
    ASSERT_TRUE(first.open("127.0.0.1", 0, 9000, "first", reason)) << reason;
    EXPECT_FALSE(second.open("127.0.0.1", first.getPort(), 9000, "second", reason));
    EXPECT_NE(reason.find(std::to_string(first.getPort())), std::string::npos) << reason;
    EXPECT_FALSE(second.isOpen());
}

}  // namespace
