// Anchors the framework library while its classes are being written.
namespace framework_layer {
int version()
{
    return 1;
}
} // namespace framework_layer
