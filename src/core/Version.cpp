namespace Tovra { const char* AppVersionText() { return "1.0.0"; } }
