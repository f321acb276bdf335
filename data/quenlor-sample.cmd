@echo off
rem Quenlor with sample data: starts the sample service beside this script on the
rem loopback interface (port 8306, or a free port when that one is taken; or the port
rem given as the only argument), runs the program against it, and stops the service
rem when the program's window is closed.
rem   quenlor-sample.cmd [port]
rem The four host variables are always set, so a settings file cannot point this
rem elsewhere.
setlocal EnableExtensions

rem The service is stopped once the program has ended, and ends with the process that
rem started it in any case: a command interpreter of its own, which ends with the
rem program even when this script was started from a console that stays open.
if "%~1"=="/serve" goto serve
set "QUENLOR_SAMPLE_OUTPUT=%TEMP%\quenlor-sample-%RANDOM%%RANDOM%.txt"
cmd /d /c ""%~f0" /serve %*"
set "status=%errorlevel%"
call :remove_output
exit /b %status%

:serve
set "here=%~dp0"
for %%f in (quenlor-sample-service.exe quenlor.exe) do (
  if not exist "%here%%%f" (
    echo quenlor-sample: %here%%%f is missing. 1>&2
    exit /b 1
  )
)

if not "%~2"=="" (
  call :start_service %~2
) else (
  call :start_service 8306
  if errorlevel 1 call :start_service 0
)
if errorlevel 1 goto no_service
for /f "tokens=3" %%a in ("%listening%") do set "address=%%a"
for /f "tokens=2 delims=:" %%p in ("%address%") do set "port=%%p"
set "QUENLOR_TICKET_HOST=%address%"
set "QUENLOR_WEATHER_HOST=%address%"
set "QUENLOR_WEATHER_MOBILE_HOST=%address%"
set "QUENLOR_HOME_PAGE=http://%address%/"
echo Sample service %listening%
start "" /wait "%here%quenlor.exe"
"%here%quenlor-sample-service.exe" --stop %port%
exit /b 0

:no_service
echo quenlor-sample: the sample service did not start. 1>&2
exit /b 1

rem Starts the service on port %1 with its output in a file, and waits at most ten
rem seconds for its "listening on" line, which goes into %listening%. Fails when the
rem service says it cannot listen (a port that is taken) or says nothing in that time.
:start_service
set "listening="
set "refused="
call :remove_output
start "" /b "%here%quenlor-sample-service.exe" --port %1 >"%QUENLOR_SAMPLE_OUTPUT%" 2>&1
for /l %%i in (1,1,10) do (
  call :read_output
  if defined listening exit /b 0
  if defined refused exit /b 1
  rem A second: the pause between the two echoes of a ping of the loopback interface.
  ping -n 2 127.0.0.1 >nul
)
exit /b 1

rem Looks for the service's line in its output. The file is read by for /f, since the
rem service holds it open for writing and other readers may not share it.
:read_output
for /f "usebackq tokens=1-3" %%a in ("%QUENLOR_SAMPLE_OUTPUT%") do (
  if "%%a %%b"=="listening on" set "listening=%%a %%b %%c"
  if "%%a %%b"=="cannot listen" set "refused=1"
)
exit /b 0

rem The service's output, once no service holds it open any more.
:remove_output
if not exist "%QUENLOR_SAMPLE_OUTPUT%" exit /b 0
for /l %%i in (1,1,5) do (
  del "%QUENLOR_SAMPLE_OUTPUT%" >nul 2>&1
  if not exist "%QUENLOR_SAMPLE_OUTPUT%" exit /b 0
  ping -n 2 127.0.0.1 >nul
)
exit /b 0
