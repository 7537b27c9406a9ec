/*
 * Runs the tests while one FigureSession lives, from before the first test until after the last.
 */
#include "figure_session.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const FigureSession session;
    return RUN_ALL_TESTS();
}
