/*
 * Hands the process arguments to game_main and returns its result.
 */
#include "GameMain.h"

int main(int argc, char** argv) { return orvex::brisvale::game_main(argc, argv); }
