#ifndef MGRAL_OFFSCREENFRAME_H
#define MGRAL_OFFSCREENFRAME_H

#include <QImage>
#include <QString>
#include <functional>
#include <vector>

// Pictures of frames that never depend on a window being shown: the frame is
// drawn into a framebuffer object of its own and read back from there.

// Draws one frame of width x height pixels with `draw` into a framebuffer
// object (colour, depth and stencil), reads it with mgral::getFramePixels and
// returns it upright and opaque. Needs the GL context current and a toolkit;
// a null image (and a line on stderr) when the frame cannot be had. The
// framebuffer and viewport bound before are bound again afterwards.
QImage render_offscreen_frame(int width, int height, const std::function<void()>& draw);
// The same frame as mgral::getFramePixels gives it: RGBA bytes, rows bottom-up. Empty on failure.
std::vector<unsigned char> read_offscreen_frame(int width, int height,
                                                const std::function<void()>& draw);

// The picture type a path names by its suffix ("PNG" or "JPG"), empty when the
// suffix is none of png, jpg and jpeg (case ignored).
QString picture_type_of(const QString& path);

// Writes a frame picture in the type of the path's suffix. False, with the
// reason in `why` (when given), for an unknown suffix, a null image or a
// failed write; nothing is written for a refused suffix.
bool save_frame_picture(const QImage& frame, const QString& path, QString* why = nullptr);

#endif
