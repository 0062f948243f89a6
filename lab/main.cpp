// poterin-lab: the game without a display, for replays, traces, screenshots and experiments.
#include "lab/cli.h"

int main(int argc, char** argv) { return lab::Main(argc, argv); }
