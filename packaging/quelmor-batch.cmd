@echo off
rem quelmor-batch.cmd: drop model files or folders onto this script, and quelmor.exe beside it
rem converts them all in one batch run (quelmor --batch): a model named alone is converted
rem whatever its name, a folder gives every *.mdl file in it. The window stays open until a key
rem is pressed, so that the result can be read. From a console: quelmor-batch.cmd MODEL|FOLDER...
rem
rem The names reach quelmor.exe through a list file (--files-from), one a line in UTF-8, not
rem through one more command line: cmd.exe holds at most 8,191 characters in one, which the
rem names and this script's own call of quelmor.exe would share. Each name is written from its
rem argument (%1, then the next) through a FOR variable, whose value cmd.exe takes as nothing but
rem characters: & ^ % ! ( ) in a name stay as they are. Where the console cannot be switched to
rem UTF-8 (no console), the list would lose the characters beyond its code page: the names are
rem then handed on as they came (%*), as UTF-16.
rem Set QUELMOR_NO_WAIT to anything but 0 to leave the wait out, as for quelmor.exe itself.
setlocal DisableDelayedExpansion
set "quelmor_pause=1"
if defined QUELMOR_NO_WAIT if not "%QUELMOR_NO_WAIT%"=="0" set "quelmor_pause="
rem One wait, this script's own: quelmor.exe, which would wait after a failure, does not.
set "QUELMOR_NO_WAIT=1"
rem No parenthesised blocks below: a ")" in a dropped name would end one.
if "%~1"=="" goto usage
rem The console's code page, given back at the end; UTF-8 meanwhile, so that the list is.
set "quelmor_codepage="
for /f "tokens=2 delims=:." %%c in ('chcp') do set "quelmor_codepage=%%c"
chcp 65001 >nul 2>&1
set "quelmor_now=none"
for /f "tokens=2 delims=:." %%c in ('chcp') do set "quelmor_now=%%c"
if not "%quelmor_now: =%"=="65001" goto on_the_command_line
rem The list file, under a name that no other run takes.
set "quelmor_folder=%TEMP%"
if not defined quelmor_folder set "quelmor_folder=%~dp0."
:name_list
set "quelmor_list=%quelmor_folder%\quelmor-drop-%RANDOM%-%RANDOM%.txt"
if exist "%quelmor_list%" goto name_list
type nul >"%quelmor_list%"
:next_name
if "%~1"=="" goto convert
for %%n in ("%~1") do >>"%quelmor_list%" echo:%%~n
shift
goto next_name
:convert
if defined quelmor_codepage chcp %quelmor_codepage% >nul 2>&1
"%~dp0quelmor.exe" --batch --files-from "%quelmor_list%"
set "quelmor_status=%ERRORLEVEL%"
del "%quelmor_list%" >nul 2>&1
goto done
:on_the_command_line
"%~dp0quelmor.exe" --batch -- %*
set "quelmor_status=%ERRORLEVEL%"
goto done
:usage
echo Drop model files or folders onto %~nx0 to convert them with quelmor.
set "quelmor_status=2"
:done
if defined quelmor_pause pause
exit /b %quelmor_status%
