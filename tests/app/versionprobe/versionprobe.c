/* Takes no arguments, touches no state and returns 0 every time. */
int versionprobe(void)
{
    return 0;
}
