/*
 * Builds AppleScript source text; running it is left to the caller. webPage joins a fixed block of
 * handlers to one call, findAndFocusURL, whose arguments are the caller's values as quoted
 * literals. That handler searches the tabs of both browsers before it opens anything, so a page
 * already showing in the less preferred browser is focused rather than opened twice. The search
 * and open handlers each report a browser name or "not-found", and the first result other than
 * "not-found" ends the run. activateApplication builds a much shorter script that needs none of
 * these handlers.
 */
#include "actions/trigger/TriggerScripts.h"

#include "actions/script/SafeAppleScriptRunner.h"

namespace kestrune::trigger_scripts {

namespace {

// Turns a value into a complete AppleScript string expression, quotes included. Both script
// builders pass their arguments through here, so a new parameter should take the same route
// instead of being joined in raw.
QString literal(const QString& value)
{
    // The value is escaped first and the outer quotes are added afterwards; in the other order the
    // delimiters would go through the escaping too.
    return u'"' + SafeAppleScriptRunner::escapeStringLiteral(value) + u'"';
}

// Tabs match when their cleaned address is the cleaned target, or continues
// it with "/" or "?"; web-app windows of Chrome never receive a new tab.
const char* const webPageHandlers = R"AS(
on cleanURL(u)
	set cleaned to u
	try
		set AppleScript's text item delimiters to ""
		if (length of cleaned) >= 8 and cleaned starts with "https://" then
			set cleaned to text 9 thru -1 of cleaned
		else if cleaned starts with "http://" then
			set cleaned to text 8 thru -1 of cleaned
		end if
		if (length of cleaned) >= 4 and cleaned starts with "www." then
			set cleaned to text 5 thru -1 of cleaned
		end if
		if cleaned ends with "/" then
			set cleaned to text 1 thru -2 of cleaned
		end if
	end try
	return cleaned
end cleanURL

on findAndFocusURL(targetURL, defaultBrowser, frontApp)
	set cleanTarget to my cleanURL(targetURL)
	if frontApp contains "Chrome" or defaultBrowser is "Google Chrome" then
		set r to my searchChrome(cleanTarget)
		if r is not "not-found" then return r
		set r to my searchSafari(cleanTarget)
		if r is not "not-found" then return r
	else
		set r to my searchSafari(cleanTarget)
		if r is not "not-found" then return r
		set r to my searchChrome(cleanTarget)
		if r is not "not-found" then return r
	end if
	set chromeRunning to application "Google Chrome" is running
	set safariRunning to application "Safari" is running
	set r to "not-found"
	if frontApp contains "Chrome" or (chromeRunning and (defaultBrowser is "Google Chrome" or not safariRunning)) then
		set r to my openInChrome(targetURL)
	else if frontApp contains "Safari" or safariRunning then
		set r to my openInSafari(targetURL)
	else if defaultBrowser is "Google Chrome" then
		set r to my openInChrome(targetURL)
	else if defaultBrowser is "Safari" then
		set r to my openInSafari(targetURL)
	end if
	if r is not "not-found" then return r
	return "not-found"
end findAndFocusURL

on searchSafari(cleanTarget)
	if application "Safari" is not running then return "not-found"
	tell application "Safari"
		repeat with w in windows
			try
				repeat with t in tabs of w
					try
						set tabURL to URL of t
						if tabURL is not missing value then
							set cleanTab to my cleanURL(tabURL)
							if cleanTab is cleanTarget or cleanTab starts with (cleanTarget & "/") or cleanTab starts with (cleanTarget & "?") then
								try
									set miniaturized of w to false
								end try
								set current tab of w to t
								set index of w to 1
								tell application "System Events" to set frontmost of process "Safari" to true
								return "Safari"
							end if
						end if
					end try
				end repeat
			end try
		end repeat
	end tell
	return "not-found"
end searchSafari

on searchChrome(cleanTarget)
	if application "Google Chrome" is not running then return "not-found"
	tell application "Google Chrome"
		repeat with w in windows
			try
				set tabIndex to 1
				repeat with t in tabs of w
					try
						set tabURL to URL of t
						if tabURL is not missing value then
							set cleanTab to my cleanURL(tabURL)
							if cleanTab is cleanTarget or cleanTab starts with (cleanTarget & "/") or cleanTab starts with (cleanTarget & "?") then
								try
									set minimized of w to false
								end try
								try
									set miniaturized of w to false
								end try
								set active tab index of w to tabIndex
								set index of w to 1
								tell application "System Events" to set frontmost of process "Google Chrome" to true
								return "Google Chrome"
							end if
						end if
					end try
					set tabIndex to tabIndex + 1
				end repeat
			end try
		end repeat
	end tell
	return "not-found"
end searchChrome

on openInChrome(targetURL)
	if application "Google Chrome" is not running then return "not-found"
	try
		tell application "System Events" to set frontmost of process "Google Chrome" to true
		tell application "Google Chrome"
			set targetWindow to missing value
			repeat with w in windows
				try
					set activeURL to (URL of active tab of w) as text
					if activeURL does not contain "@MUSIC_HOST@" and activeURL does not start with "chrome-extension://" then
						set targetWindow to contents of w
						exit repeat
					end if
				end try
			end repeat
			if targetWindow is not missing value then
				try
					set miniaturized of targetWindow to false
				end try
				try
					set minimized of targetWindow to false
				end try
				set index of targetWindow to 1
				set newTab to make new tab at end of tabs of targetWindow
				set URL of newTab to targetURL
				return "Google Chrome"
			else
				set newWindow to make new window
				set URL of active tab of newWindow to targetURL
				set index of newWindow to 1
				return "Google Chrome"
			end if
		end tell
	on error
		return "not-found"
	end try
end openInChrome

on openInSafari(targetURL)
	if application "Safari" is not running then return "not-found"
	try
		tell application "System Events" to set frontmost of process "Safari" to true
		tell application "Safari"
			if (count of windows) > 0 then
				try
					set miniaturized of window 1 to false
				end try
				set index of window 1 to 1
				tell window 1
					set current tab to (make new tab)
					set URL of current tab to targetURL
				end tell
			else
				make new document
				set URL of current tab of window 1 to targetURL
			end if
		end tell
		return "Safari"
	on error
		return "not-found"
	end try
end openInSafari
)AS";

} // namespace

// The two browser names steer order, not just fallback. With Safari as default and Finder in
// front, Safari's tabs are searched first, then Chrome's. If neither shows the page, a running
// Safari opens it, and Chrome does so only when it is running and Safari is not. With neither
// running, the open handlers return "not-found" without launching a browser, even when one is the
// default.
QString webPage(const QString& url, const QString& defaultBrowser, const QString& frontApplication)
{
    // The placeholder is filled once, on the first call, and the finished text is kept for later
    // calls. The replacement touches only the constant handler text, before caller values are
    // joined on, so an address that happens to contain the placeholder is passed through
    // unchanged. Taking the host from the shared constant keeps the script's window test in step
    // with the C++ side.
    static const QString handlers = QString::fromUtf8(webPageHandlers)
                                        .replace(QStringLiteral("@MUSIC_HOST@"), QLatin1String(musicPlayerHost));
    // The call is the script's last top-level statement, so the handler's return value becomes the
    // result of the whole script. Argument order must follow findAndFocusURL: target, default
    // browser, front application.
    return handlers + QStringLiteral("\nfindAndFocusURL(") + literal(url) + QStringLiteral(", ") + literal(defaultBrowser) + QStringLiteral(", ")
        + literal(frontApplication) + QStringLiteral(")\n");
}

// The name goes in as a literal, so it may hold spaces or quotes.
QString activateApplication(const QString& name)
{
    // For Safari this gives a tell block with two commands, activate and then reopen. Activate
    // brings the application to the front; reopen is the event a Dock click sends, which lets an
    // application without open windows show one.
    return QStringLiteral("tell application ") + literal(name) + QStringLiteral("\n\tactivate\n\treopen\nend tell\n");
}

} // namespace kestrune::trigger_scripts
