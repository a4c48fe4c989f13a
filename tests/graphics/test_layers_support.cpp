/*
 * Holds the one definition of the live layer counter that tests share.
 */
#include "test_layers.h"

int TestLayer::alive = 0;
