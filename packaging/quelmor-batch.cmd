@echo off
rem quelmor-batch.cmd: drop model files or folders onto this script, and quelmor.exe beside it
rem converts them all in one batch run (quelmor --batch): a model named alone is converted
rem whatever its name, a folder gives every *.mdl file in it. The window stays open until a key
rem is pressed, so that the result can be read. From a console: quelmor-batch.cmd MODEL|FOLDER...
rem
rem The arguments are handed on as they came (%*): names with blanks arrive quoted and stay whole.
rem Set QUELMOR_NO_WAIT to anything but 0 to leave the wait out, as for quelmor.exe itself.
setlocal
set "quelmor_pause=1"
if defined QUELMOR_NO_WAIT if not "%QUELMOR_NO_WAIT%"=="0" set "quelmor_pause="
rem One wait, this script's own: quelmor.exe, which would wait after a failure, does not.
set "QUELMOR_NO_WAIT=1"
rem No parenthesised blocks below: a ")" in a dropped name would end one.
if "%~1"=="" goto usage
"%~dp0quelmor.exe" --batch -- %*
set "quelmor_status=%ERRORLEVEL%"
goto done
:usage
echo Drop model files or folders onto %~nx0 to convert them with quelmor.
set "quelmor_status=2"
:done
if defined quelmor_pause pause
exit /b %quelmor_status%
