#ifndef GRAPHICS_TAGGRAPHICSTHEME_H
#define GRAPHICS_TAGGRAPHICSTHEME_H

// Colour theme of the whole drawing, kept in the settings file as a number (any int read
// back is a valid value, so range checks on it are defined).
enum tagGraphicsTheme : int {
    GRAPHICS_THEME_OPERATION = 0,
    GRAPHICS_THEME_PUBLISH = 1,
    GRAPHICS_THEME_MODERN = 2,
};

#endif
