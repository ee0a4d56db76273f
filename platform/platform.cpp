// Anchor so the platform library is never empty.
namespace platform {
int kPlatformAnchor = 0;
}
