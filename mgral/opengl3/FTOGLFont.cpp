/*
 * Passes the font path to mgralFont and keeps the borrowed builder.
 */
#include "mgral/opengl3/FTOGLFont.h"

FTOGLFont::FTOGLFont(const char* path, glBatchListBuilder* builder)
    : mgralFont(path), m_builder(builder) {}
