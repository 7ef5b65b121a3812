// The harness itself: private servers on free displays, windows found by title, clicks at
// window coordinates, keys and typed letters, the close message, screen pixels, and cleanup.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/e2e/XvfbSession.h"

namespace {

using e2e::XvfbSession;

std::unique_ptr<XvfbSession> StartSession() {
  std::string error;
  auto session = XvfbSession::Start(800, 600, &error);
  EXPECT_NE(session, nullptr) << error;
  return session;
}

// Running, and not a zombie waiting for a parent that is not this process to reap it.
bool Alive(pid_t pid) {
  if (kill(pid, 0) != 0) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::size_t close = content.rfind(')');
  return close == std::string::npos || close + 2 >= content.size() || content[close + 2] != 'Z';
}

TEST(Harness, EachSessionHasItsOwnServerAndEndsIt) {
  auto first = StartSession();
  auto second = StartSession();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->DisplayNumber(), second->DisplayNumber());
  pid_t server = first->ServerPid();
  e2e::ChildProcess* program = first->Launch({"sleep", "60"});
  ASSERT_NE(program, nullptr);
  pid_t programPid = program->Pid();
  EXPECT_TRUE(Alive(server));
  EXPECT_TRUE(Alive(programPid));
  first.reset();
  EXPECT_FALSE(Alive(server)) << "the server ends with its session";
  EXPECT_FALSE(Alive(programPid)) << "so do the programs started on it";
  auto tool = second->Run({"xdotool", "getmouselocation"});
  EXPECT_EQ(tool.ExitCode, 0) << "the other session still serves";
  EXPECT_NE(tool.Output.find("x:"), std::string::npos) << tool.Output;
}

// A process holding a session, ended by `signal`: its server and programs must go with it,
// by the harness's handler (SIGTERM, SIGINT) or by the parent-death signal (SIGKILL).
void ExpectNothingOutlives(int signal) {
  auto holder = e2e::ChildProcess::Start({E2E_HOLDER_PATH}, {});
  ASSERT_NE(holder, nullptr);
  ASSERT_TRUE(holder->WaitForOutput("program ", 15000)) << holder->Output();
  ASSERT_TRUE(holder->WaitForOutput("\n", 1000));
  int server = 0, program = 0;
  ASSERT_EQ(std::sscanf(holder->Output().c_str(), "server %d\nprogram %d", &server, &program), 2)
      << holder->Output();
  ASSERT_TRUE(Alive(server));
  ASSERT_TRUE(Alive(program));
  kill(holder->Pid(), signal);
  EXPECT_TRUE(holder->WaitForExit(5000).has_value());
  // Neither is our child, so they cannot be reaped here: wait until they are gone.
  for (int i = 0; i < 100 && (Alive(server) || Alive(program)); ++i) usleep(50000);
  EXPECT_FALSE(Alive(server)) << "signal " << signal;
  EXPECT_FALSE(Alive(program)) << "signal " << signal;
}

TEST(Harness, NothingOutlivesATestEndedBySignal) {
  for (int signal : {SIGTERM, SIGINT, SIGKILL}) ExpectNothingOutlives(signal);
}

class ProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session = StartSession();
    ASSERT_TRUE(session);
    probe = session->Launch({E2E_PROBE_PATH, "Probe window"});
    ASSERT_NE(probe, nullptr);
    ASSERT_TRUE(probe->WaitForOutput("ready", 10000)) << probe->Output();
    auto found = session->FindWindow("Probe window");
    ASSERT_TRUE(found);
    window = *found;
  }
  std::unique_ptr<XvfbSession> session;
  e2e::ChildProcess* probe = nullptr;
  Window window = 0;
};

TEST_F(ProbeTest, GeometryAndPixelsAreWhatTheWindowShows) {
  auto geometry = session->Geometry(window);
  ASSERT_TRUE(geometry);
  EXPECT_EQ(geometry->X, 40);
  EXPECT_EQ(geometry->Y, 30);
  EXPECT_EQ(geometry->Width, 200);
  EXPECT_EQ(geometry->Height, 100);
  auto pixels = session->Capture(window);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels->At(10, 10), 0xFF0000u);
  EXPECT_EQ(pixels->At(150, 50), 0x0000FFu);
  auto screen = session->CaptureScreen();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->Width, 800);
  EXPECT_EQ(screen->At(40 + 150, 30 + 50), 0x0000FFu) << "the window sits at its position";
  std::string path = XvfbSession::ArtifactsDir() + "/harness-probe.png";
  EXPECT_TRUE(session->Screenshot(window, path));
}

TEST_F(ProbeTest, ClicksKeysAndTypedLettersArrive) {
  ASSERT_TRUE(session->Click(window, 17, 42));
  EXPECT_TRUE(probe->WaitForOutput("press 1 17 42", 5000)) << probe->Output();
  ASSERT_TRUE(session->Click(window, 150, 5, 3));
  EXPECT_TRUE(probe->WaitForOutput("press 3 150 5", 5000)) << probe->Output();
  EXPECT_EQ(session->FocusedWindow(), window);
  ASSERT_TRUE(session->Key("Tab"));
  EXPECT_TRUE(probe->WaitForOutput("key ff09", 5000)) << probe->Output();
  // Czech letters arrive as their key symbols: Latin-2 or Unicode ones.
  ASSERT_TRUE(session->Type("\xC4\x9Bx"));  // e with caron, then x
  ASSERT_TRUE(probe->WaitForOutput("key 78", 5000)) << probe->Output();
  const std::string& output = probe->Output();
  EXPECT_TRUE(output.find("key 1ec\n") != std::string::npos ||
              output.find("key 100011b\n") != std::string::npos)
      << output;
}

TEST_F(ProbeTest, DeleteWindowMessageReachesTheProgram) {
  ASSERT_TRUE(session->SendDeleteWindow(window));
  EXPECT_TRUE(probe->WaitForOutput("delete", 5000)) << probe->Output();
  EXPECT_EQ(probe->WaitForExit(5000), 0);
  EXPECT_TRUE(session->WaitForNoWindow("Probe window", 5000));
}

}  // namespace
