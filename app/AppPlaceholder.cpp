// Keeps the directory application's library non-empty until its first units land.
namespace gradnik_app_placeholder {
int placeholder = 0;
}
