// The application context and the thread that builds it.
#include <gtest/gtest.h>

#include <pthread.h>

#include "test_support.hpp"

using quillmere::app::build_app_context;
using quillmere::app::build_on_context_thread;
using quillmere::app::ContextSource;
using quillmere::testing::front_end;

namespace {

// Checks the application context built from the embedded front end: the single main window, the
// icon, the identity and the asset list. Defects in the source fields stop the build with a
// ContextDefect whose message names the bad value. build_on_context_thread runs a builder on a
// thread of its own and returns a variant. The variant holds the context, a ThreadCreateFailure
// when the thread cannot start, or a ContextBuildFailure carrying the build's reason.
TEST(AppContext, DescribesTheMainWindow) {
  const auto context = build_app_context(front_end());
  ASSERT_EQ(context.windows.size(), 1u);
  const auto& window = context.windows.front();
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.url, "index.html");
  EXPECT_EQ(window.title, "Quillmere · 覽帆");
  EXPECT_EQ(std::make_pair(window.width, window.height), std::make_pair(1280, 840));
  EXPECT_EQ(std::make_pair(window.min_width, window.min_height), std::make_pair(960, 640));
  EXPECT_TRUE(window.overlay_title_bar && window.hidden_title && window.drag_drop_enabled);
  EXPECT_FALSE(context.content_security_policy);
  EXPECT_EQ(context.default_icon.width, 32);
  // 32 × 32 pixels × 4 RGBA bytes gives 4096.
  EXPECT_EQ(context.default_icon.rgba.size(), 4096u);
  EXPECT_EQ(context.identity.version.to_string(), "1.1.2");
  EXPECT_EQ(context.identity.program_name, "quillmere");
  // One asset for each embedded file.
  EXPECT_EQ(context.assets.size(), front_end().size());
}

struct Defect {
  ContextSource source;
  const char* message;
};

class DefectTest : public ::testing::TestWithParam<Defect> {};

TEST_P(DefectTest, StopsTheBuild) {
  try {
    // The source's three fields are the version, the development address and the window pattern,
    // in that order, as the expected messages show.
    build_app_context(front_end(), GetParam().source);
    FAIL() << "built a context from a defective source";
  } catch (const quillmere::app::ContextDefect& defect) {
    EXPECT_STREQ(defect.what(), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, DefectTest,
    ::testing::Values(Defect{{"1.1", "http://127.0.0.1:7323/", "main"}, "the version \"1.1\" is not a semantic version"},
                      Defect{{"v1.1.2", "http://127.0.0.1:7323/", "main"},
                             "the version \"v1.1.2\" is not a semantic version"},
                      Defect{{"1.1.2", "http://127.0.0.1:7323/ x", "main"},
                             "the development address \"http://127.0.0.1:7323/ x\" does not parse"},
                      Defect{{"1.1.2", "http://127.0.0.1:7323/", ""}, "the window pattern \"\" does not compile"}));

TEST(Version, ParsesSemanticVersions) {
  EXPECT_EQ(quillmere::shell::Version::parse("1.1.2")->to_string(), "1.1.2");
  EXPECT_EQ(quillmere::shell::Version::parse("2.0.0-rc.1+build.5")->to_string(), "2.0.0-rc.1+build.5");
  // Refused inputs: empty or partial numbers, a leading zero, an empty pre-release or build part,
  // a fourth component, a non-numeric part and a component too large to hold.
  for (const char* bad : {"", "1", "1.2", "01.2.3", "1.2.3-", "1.2.3+", "1.2.3.4", "1.2.x", "99999999999.0.0"})
    EXPECT_FALSE(quillmere::shell::Version::parse(bad)) << bad;
}

TEST(ContextThread, RunsOnANamedThreadWithAn8MiBStack) {
  std::string name;
  std::size_t stack = 0;
  const auto result = build_on_context_thread([&] {
    char buffer[16] = {};
    // Thread names are limited to 16 bytes including the NUL, so the 15-character name fits
    // exactly.
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    name = buffer;
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
    return build_app_context(front_end());
  });
  ASSERT_TRUE(std::holds_alternative<quillmere::shell::Context>(result));
  EXPECT_EQ(name, "gen-app-context");
  // 8 × 1024 × 1024 = 8,388,608 bytes.
  EXPECT_EQ(stack, 8u * 1024u * 1024u);
}

TEST(ContextThread, ReportsAThreadThatCannotBeCreated) {
  bool ran = false;
  const auto result = build_on_context_thread(
      [&] {
        ran = true;
        return build_app_context(front_end());
      },
      std::size_t{1} << 60);  // no system gives a thread this much stack
  const auto* failure = std::get_if<quillmere::app::ThreadCreateFailure>(&result);
  ASSERT_NE(failure, nullptr);
  EXPECT_FALSE(failure->error.empty());
  // The builder is never called when its thread cannot start.
  EXPECT_FALSE(ran);
}

TEST(ContextThread, ReportsAFailedBuild) {
  const auto result = build_on_context_thread(
      [] { return build_app_context(front_end(), {"x", "http://127.0.0.1:7323/", "main"}); });
  const auto* failure = std::get_if<quillmere::app::ContextBuildFailure>(&result);
  ASSERT_NE(failure, nullptr);
  // The ContextDefect's message becomes the failure's reason.
  EXPECT_EQ(failure->reason, "the version \"x\" is not a semantic version");
}

}  // namespace
