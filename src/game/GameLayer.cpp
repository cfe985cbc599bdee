// The game layer's library needs at least one translation unit while the
// game is still being written.
namespace game_layer {
int version()
{
    return 1;
}
} // namespace game_layer
