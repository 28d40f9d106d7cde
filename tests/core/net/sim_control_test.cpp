// The stand-in's control requests as the tests send them: a fault either is installed, however
// large, or the test fails.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "bureau_sim_process.h"
#include "core/base/json.h"
#include "core/net/request.h"

namespace mbtq::net {
namespace {

using Json = test::BureauSim::Json;
using test::BureauSim;

constexpr char kPage[] = "/zjgfdzswj/some/page.html";

TEST(SimControlTest, ARefusedControlRequestFailsTheTest) {
  BureauSim sim(true);
  ASSERT_TRUE(sim.ok());
  EXPECT_NONFATAL_FAILURE(sim.Fault(Json{{"path", kPage}}), "the stand-in refused /__sim/fault");
  EXPECT_NONFATAL_FAILURE(sim.Control("/__sim/account", Json{{"user", "nobody"}}),
                          "the stand-in refused /__sim/account");
}

TEST(SimControlTest, LargeFaultsAreInstalled) {
  BureauSim sim(true);
  ASSERT_TRUE(sim.ok());
  for (size_t size : {size_t{100}, size_t{9000}, size_t{300000}}) {
    const std::string body = "[" + std::string(size, ' ') + "]";
    sim.Fault(Json{{"path", kPage}, {"kind", "body"}, {"body", body}});
    ThMsg m;
    m.In_url = sim.url() + kPage;
    ASSERT_EQ(ExecRequest(m), kResAnswer) << m.out_info;
    EXPECT_EQ(m.out_info, body) << size;
  }
}

}  // namespace
}  // namespace mbtq::net
