// The page's second program, loaded when a recording is first verified or watched: the lab's
// verify and poterin --play's viewer on the headless game, whose windows the page shows over
// the game's own (web/watch.js gives this program its own Module.page). A recording here is
// somebody else's file: only a player's input plays (lab::CheckRecording), on a board of its
// own in memory, and nothing in it can reach the game's board, files or the network.
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <string>

#include "framework/application.h"
#include "framework/web/web_backend.h"
#include "lab/play.h"
#include "lab/verify.h"
#include "res/game_resources.h"
#include "script/script.h"

namespace {

std::string g_text;
int g_status = 0;

}  // namespace

int main() { return 0; }

extern "C" {

// What `poterin-lab verify NAME` prints for text, its status in poterin_watch_status.
EMSCRIPTEN_KEEPALIVE const char* poterin_watch_verify(const char* text, const char* name) {
  const lab::Verification v = lab::VerifyRecording(text);
  g_status = lab::VerificationStatus(v);
  g_text = std::string(name) + ": " + lab::DescribeVerification(v);
  return g_text.c_str();
}

EMSCRIPTEN_KEEPALIVE int poterin_watch_status() { return g_status; }

// Plays text in windows over the page at speed until the viewer is closed; the status as
// poterin --play ends with. Called through ccall with async, since it waits for the page.
EMSCRIPTEN_KEEPALIVE int poterin_watch_play(const char* text, const char* name, double speed) {
  std::string recording(text);
  if (!lab::CheckPlayable(&recording, name, "poterin", lab::kReplayTickLimit)) return 2;
  InstallGameResources();
  std::unique_ptr<fw::Backend> screen = fw::web::OpenWebBackend();
  return lab::PlayOnScreen(recording, speed, *screen, "poterin");
}
}
